// The one table of the game's files: every picture of Art.dat with the loading group and the image
// it lands in, every clip of Sounds.dat with its sound-bank slot, and the music. The game loads
// from it; the asset check and the asset build are held to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/pixel_format.h"
#include "graphics/screen.h"

namespace bonko::assets {

// When a picture is loaded: in one of the first four loading steps, or on demand by its screen.
enum class ArtGroup : int8_t { Step0 = 0, Step1 = 1, Step2 = 2, Step3 = 3, Instructions, Credits };

// The image array a picture lands in (the game's members and the process-wide art).
enum class ArtTarget : int8_t {
    Images,
    CharacterImages,
    MinuteImages,
    HourImages,
    SpareImages,
    DayImages,
    UiImages
};

struct ArtMember {
    std::string_view name;
    ArtGroup group;
    ArtTarget target;
    int8_t index;            // entry of the target array
    std::optional<Rgb> key;  // the colour the game makes transparent; none when drawn opaque
    // Size bounds the asset check holds the picture to; they follow from where the game draws it.
    int16_t minWidth, maxWidth, minHeight, maxHeight;
    int16_t solidRadius = 0;  // a disc of this radius about the centre holds no key pixel (clock faces)
};

inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

namespace detail {
inline constexpr int16_t kAny = 4096;
inline constexpr int16_t kW = kScreenWidth, kH = kScreenHeight;  // a bound set by the screen
inline constexpr int16_t kFace = 26;  // the clock face inside its rim: never white, or the wall shows
using G = ArtGroup;
using T = ArtTarget;
}  // namespace detail

// In the order the game loads them.
inline constexpr ArtMember kArtMembers[] = {
    // clang-format off
    {"Loading.bmp",            detail::G::Step0, detail::T::Images, 3, std::nullopt, 72, detail::kAny, 12, detail::kAny},
    {"BonkoMeter.bmp",         detail::G::Step0, detail::T::Images, 4, kGreen, 200, 200, 20, 20},

    {"menu.bmp",               detail::G::Step1, detail::T::Images, 1, std::nullopt, detail::kW, detail::kW, detail::kH, detail::kH},
    {"bonko.bmp",              detail::G::Step1, detail::T::Images, 0, std::nullopt, detail::kW, detail::kW, detail::kH, detail::kH},
    {"boss_gs.bmp",            detail::G::Step1, detail::T::CharacterImages, 0, kGreen, 1, 70, 70, 70},
    {"bossbonko_gs.bmp",       detail::G::Step1, detail::T::CharacterImages, 1, kGreen, 1, 70, 70, 70},
    {"coworker.bmp",           detail::G::Step1, detail::T::CharacterImages, 2, kGreen, 1, 70, 70, 70},
    {"coworkerbonko.bmp",      detail::G::Step1, detail::T::CharacterImages, 3, kGreen, 1, 70, 70, 70},
    {"hr.bmp",                 detail::G::Step1, detail::T::CharacterImages, 4, kGreen, 1, 70, 70, 70},
    {"hrbonko.bmp",            detail::G::Step1, detail::T::CharacterImages, 5, kGreen, 1, 70, 70, 70},
    {"ceo.bmp",                detail::G::Step1, detail::T::CharacterImages, 6, kGreen, 1, 70, 70, 70},
    {"ceobonko.bmp",           detail::G::Step1, detail::T::CharacterImages, 7, kGreen, 1, 70, 70, 70},
    {"minute12.bmp",           detail::G::Step1, detail::T::MinuteImages, 0, kGreen, 60, 60, 60, 60},
    {"minute3.bmp",            detail::G::Step1, detail::T::MinuteImages, 1, kGreen, 60, 60, 60, 60},
    {"minute6.bmp",            detail::G::Step1, detail::T::MinuteImages, 2, kGreen, 60, 60, 60, 60},
    {"minute9.bmp",            detail::G::Step1, detail::T::MinuteImages, 3, kGreen, 60, 60, 60, 60},

    {"9.bmp",                  detail::G::Step2, detail::T::HourImages, 0, kWhite, 60, 60, 60, 60, detail::kFace},
    {"10.bmp",                 detail::G::Step2, detail::T::HourImages, 1, kWhite, 60, 60, 60, 60, detail::kFace},
    {"11.bmp",                 detail::G::Step2, detail::T::HourImages, 2, kWhite, 60, 60, 60, 60, detail::kFace},
    {"12.bmp",                 detail::G::Step2, detail::T::HourImages, 3, kWhite, 60, 60, 60, 60, detail::kFace},
    {"1.bmp",                  detail::G::Step2, detail::T::HourImages, 4, kWhite, 60, 60, 60, 60, detail::kFace},
    {"2.bmp",                  detail::G::Step2, detail::T::HourImages, 5, kWhite, 60, 60, 60, 60, detail::kFace},
    {"3.bmp",                  detail::G::Step2, detail::T::HourImages, 6, kWhite, 60, 60, 60, 60, detail::kFace},
    {"4.bmp",                  detail::G::Step2, detail::T::HourImages, 7, kWhite, 60, 60, 60, 60, detail::kFace},
    {"5.bmp",                  detail::G::Step2, detail::T::HourImages, 8, kWhite, 60, 60, 60, 60, detail::kFace},
    {"main.bmp",               detail::G::Step2, detail::T::SpareImages, 1, std::nullopt, 1, detail::kAny, 1, detail::kAny},
    {"check.bmp",              detail::G::Step2, detail::T::UiImages, 14, kBlack, 1, 24, 1, 24},
    {"check2.bmp",             detail::G::Step2, detail::T::UiImages, 15, kBlack, 1, 24, 1, 24},
    {"monday.bmp",             detail::G::Step2, detail::T::DayImages, 0, kGreen, 1, 130, 1, 50},
    {"tuesday.bmp",            detail::G::Step2, detail::T::DayImages, 1, kGreen, 1, 130, 1, 50},
    {"wednesday.bmp",          detail::G::Step2, detail::T::DayImages, 2, kGreen, 1, 130, 1, 50},
    {"thursday.bmp",           detail::G::Step2, detail::T::DayImages, 3, kGreen, 1, 130, 1, 50},
    {"friday.bmp",             detail::G::Step2, detail::T::DayImages, 4, kGreen, 1, 130, 1, 50},

    {"continue.bmp",           detail::G::Step3, detail::T::UiImages, 13, kGreen, 1, 80, 1, 24},
    {"over_main_stars_8.bmp",  detail::G::Step3, detail::T::UiImages, 16, kGreen, 30, 50, 20, 40},
    {"over_main_2xtext_8.bmp", detail::G::Step3, detail::T::UiImages, 17, kGreen, 30, 50, 20, 40},
    {"char_main_bosstext_quitslacking_8.bmp", detail::G::Step3, detail::T::UiImages, 18, kGreen, 1, 65, 1, 45},
    {"char_main_bosstext_clickstart_8.bmp",   detail::G::Step3, detail::T::UiImages, 19, kGreen, 1, 65, 1, 45},
    {"super.bmp",              detail::G::Step3, detail::T::Images, 6, kGreen, 1, detail::kW, 1, 60},
    {"numbers.bmp",            detail::G::Step3, detail::T::UiImages, 2, kGreen, 120, 120, 14, 14},
    {"yourfired.bmp",          detail::G::Step3, detail::T::UiImages, 0, kGreen, 1, 228, 1, 80},
    {"timeexpired.bmp",        detail::G::Step3, detail::T::UiImages, 1, kGreen, 1, 212, 1, 80},
    {"offsymbol.bmp",          detail::G::Step3, detail::T::UiImages, 3, kGreen, 1, 21, 1, 21},
    {"calendar.bmp",           detail::G::Step3, detail::T::UiImages, 20, kGreen, 1, 144, 1, 230},
    {"BonusRound.bmp",         detail::G::Step3, detail::T::UiImages, 21, kGreen, 1, detail::kW, 1, 80},
    {"ceosmall.bmp",           detail::G::Step3, detail::T::UiImages, 22, kGreen, 20, 20, 20, 20},

    {"inst1.bmp",              detail::G::Instructions, detail::T::UiImages, 4, kGreen, detail::kW, detail::kW, detail::kH, detail::kH},
    {"inst2.bmp",              detail::G::Instructions, detail::T::UiImages, 5, kGreen, 1, 164, 1, 84},
    {"inst3.bmp",              detail::G::Instructions, detail::T::UiImages, 6, kGreen, 1, 164, 1, 52},
    {"inst4.bmp",              detail::G::Instructions, detail::T::UiImages, 7, kGreen, 1, 164, 1, 98},
    {"inst5.bmp",              detail::G::Instructions, detail::T::UiImages, 8, kGreen, 1, 164, 1, 38},
    {"char_main_instr_boss_8.bmp",   detail::G::Instructions, detail::T::UiImages, 9, kGreen, 1, 56, 1, 65},
    {"char_main_instr_cowrkr_8.bmp", detail::G::Instructions, detail::T::UiImages, 10, kGreen, 1, 56, 1, 65},
    {"char_main_instr_hr_8.bmp",     detail::G::Instructions, detail::T::UiImages, 11, kGreen, 1, 56, 1, 65},
    {"char_main_instr_ceo_8.bmp",    detail::G::Instructions, detail::T::UiImages, 12, kGreen, 1, 56, 1, 65},

    {"credits.bmp",            detail::G::Credits, detail::T::Images, 5, std::nullopt, detail::kW, detail::kW, 600, 1200},
    // clang-format on
};

// The sound-bank slots, by the clip each holds.
enum SoundSlot : int8_t {
    Ouch1 = 0,
    Ouch2 = 1,
    Ouch3 = 2,
    Hehem = 3,
    CoworkerOuch1 = 4,
    CoworkerOuch2 = 5,
    HrOw = 6,
    Yeah = 7,
    GetBackToWork = 8,
    WorkSmarterNotHarder = 9,
    ExcuseMe = 10,
    Hi = 11,
    Super = 12,
    BackToWorkYou = 13,
    Tick = 14,
    Hmm = 15,
    Vacations = 16,
    WorkHarder = 17,
    YourFired = 18,
    CeoOw = 19,
    Promotion = 20,
    Demotion = 21,
    CoffeeRun = 22,
    Hey = 23,
    Stapler = 24,
};
inline constexpr int kSoundSlots = 25;

struct SoundMember {
    std::string_view name;
    SoundSlot slot;
    int8_t step;  // the loading step that decodes it: 5, 6 or 7
};

// In the order the game loads them.
inline constexpr SoundMember kSoundMembers[] = {
    {"ouch1.ogg", Ouch1, 5},
    {"ouch2.ogg", Ouch2, 5},
    {"ouch3.ogg", Ouch3, 5},
    {"getbacktowork.ogg", GetBackToWork, 5},
    {"backtoworkyou.ogg", BackToWorkYou, 5},
    {"yeah.ogg", Yeah, 5},
    {"worksmarternotharder.ogg", WorkSmarterNotHarder, 5},
    {"coworkerouch1.ogg", CoworkerOuch1, 5},

    {"coworkerouch2.ogg", CoworkerOuch2, 6},
    {"excuseme.ogg", ExcuseMe, 6},
    {"hi.ogg", Hi, 6},
    {"hrow.ogg", HrOw, 6},
    {"tick.ogg", Tick, 6},
    {"hmm.ogg", Hmm, 6},

    {"hehem.ogg", Hehem, 7},
    {"vacations.ogg", Vacations, 7},
    {"workharder.ogg", WorkHarder, 7},
    {"yourfired.ogg", YourFired, 7},
    {"hey.ogg", Hey, 7},
    {"coffeerun.ogg", CoffeeRun, 7},
    {"stapler.ogg", Stapler, 7},
    {"super.ogg", Super, 7},
    {"ceoow.ogg", CeoOw, 7},
    {"promotion.ogg", Promotion, 7},
    {"demotion.ogg", Demotion, 7},
};

// The member decoded into `slot`; empty for a number that is no slot.
constexpr std::string_view SoundSlotMember(int slot) {
    for (const SoundMember& m : kSoundMembers)
        if (m.slot == slot) return m.name;
    return {};
}

// The picture called `name` (exact case), or null.
constexpr const ArtMember* FindArtMember(std::string_view name) {
    for (const ArtMember& m : kArtMembers)
        if (m.name == name) return &m;
    return nullptr;
}

// The key colour the table gives the picture that lands in entry `index` of `target`; none when
// that picture is drawn opaque or no picture lands there.
constexpr std::optional<Rgb> KeyOf(ArtTarget target, int index) {
    for (const ArtMember& m : kArtMembers)
        if (m.target == target && m.index == index) return m.key;
    return std::nullopt;
}

// The music track under the install directory.
inline constexpr std::string_view kMusicPath = "Music/Jazz.ogg";
inline constexpr std::string_view kArtArchive = "Art.dat";
inline constexpr std::string_view kSoundArchive = "Sounds.dat";

}  // namespace bonko::assets
