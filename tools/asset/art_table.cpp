// The member tables: sizes follow from where the game draws each picture on its 240 x 320 screen.
#include "tools/asset/art_table.h"

namespace bonko::tool {
namespace {

// Holds the fixed tables of pictures and sounds and gives read-only access to them. The accessors
// return views and pointers into static arrays, so nothing is copied and the results stay valid
// for the whole run. Pictures can also be looked up by name, with a linear scan over the same
// table that ArtMembers exposes.
constexpr Rgb kGreen{0, 255, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};
// The same figure as the largest side the converter accepts, so a picture it writes cannot exceed
// this bound.
constexpr int kAny = 4096;
// In a 60 x 60 picture the centre is at 30, so the disc reaches from 4 to 56 and leaves 4 pixels
// on each side where the key may appear.
constexpr int kFace = 26;  // the clock face inside its rim: never white, or the wall would show

// After the name come minimum and maximum width, then minimum and maximum height, the key and the
// solid radius. Equal bounds fix a size: 1, 70, 70, 70 allows any width up to 70 but only height
// 70. std::nullopt marks a picture drawn opaque, and a row without a last value gets radius 0,
// which means no disc is required to be solid.
constexpr ArtMember kArt[] = {
    {"Loading.bmp", 72, kAny, 12, kAny, std::nullopt},  // its top-left 72 x 12 is copied
    {"BonkoMeter.bmp", 200, 200, 20, 20, kGreen},
    {"menu.bmp", 240, 240, 320, 320, std::nullopt},
    {"bonko.bmp", 240, 240, 320, 320, std::nullopt},
    {"boss_gs.bmp", 1, 70, 70, 70, kGreen},
    {"bossbonko_gs.bmp", 1, 70, 70, 70, kGreen},
    {"coworker.bmp", 1, 70, 70, 70, kGreen},
    {"coworkerbonko.bmp", 1, 70, 70, 70, kGreen},
    {"hr.bmp", 1, 70, 70, 70, kGreen},
    {"hrbonko.bmp", 1, 70, 70, 70, kGreen},
    {"ceo.bmp", 1, 70, 70, 70, kGreen},
    {"ceobonko.bmp", 1, 70, 70, 70, kGreen},
    {"minute12.bmp", 60, 60, 60, 60, kGreen},
    {"minute3.bmp", 60, 60, 60, 60, kGreen},
    {"minute6.bmp", 60, 60, 60, 60, kGreen},
    {"minute9.bmp", 60, 60, 60, 60, kGreen},
    {"9.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"10.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"11.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"12.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"1.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"2.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"3.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"4.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"5.bmp", 60, 60, 60, 60, kWhite, kFace},
    {"main.bmp", 1, kAny, 1, kAny, std::nullopt},
    {"check.bmp", 1, 24, 1, 24, kBlack},
    {"check2.bmp", 1, 24, 1, 24, kBlack},
    {"monday.bmp", 1, 130, 1, 50, kGreen},
    {"tuesday.bmp", 1, 130, 1, 50, kGreen},
    {"wednesday.bmp", 1, 130, 1, 50, kGreen},
    {"thursday.bmp", 1, 130, 1, 50, kGreen},
    {"friday.bmp", 1, 130, 1, 50, kGreen},
    {"continue.bmp", 1, 80, 1, 24, kGreen},
    {"over_main_stars_8.bmp", 30, 50, 20, 40, kGreen},
    {"over_main_2xtext_8.bmp", 30, 50, 20, 40, kGreen},
    {"char_main_bosstext_quitslacking_8.bmp", 1, 65, 1, 45, kGreen},
    {"char_main_bosstext_clickstart_8.bmp", 1, 65, 1, 45, kGreen},
    {"super.bmp", 1, 240, 1, 60, kGreen},
    {"numbers.bmp", 120, 120, 14, 14, kGreen},
    {"yourfired.bmp", 1, 228, 1, 80, kGreen},
    {"timeexpired.bmp", 1, 212, 1, 80, kGreen},
    {"offsymbol.bmp", 1, 21, 1, 21, kGreen},
    {"calendar.bmp", 1, 144, 1, 230, kGreen},
    {"BonusRound.bmp", 1, 240, 1, 80, kGreen},
    {"ceosmall.bmp", 20, 20, 20, 20, kGreen},
    {"inst1.bmp", 240, 240, 320, 320, kGreen},
    {"inst2.bmp", 1, 164, 1, 84, kGreen},
    {"inst3.bmp", 1, 164, 1, 52, kGreen},
    {"inst4.bmp", 1, 164, 1, 98, kGreen},
    {"inst5.bmp", 1, 164, 1, 38, kGreen},
    {"char_main_instr_boss_8.bmp", 1, 56, 1, 65, kGreen},
    {"char_main_instr_cowrkr_8.bmp", 1, 56, 1, 65, kGreen},
    {"char_main_instr_hr_8.bmp", 1, 56, 1, 65, kGreen},
    {"char_main_instr_ceo_8.bmp", 1, 56, 1, 65, kGreen},
    {"credits.bmp", 240, 240, 600, 1200, std::nullopt},
};

// The position in this list is the slot number, counted from 0: "ouch1.ogg" is slot 0 and
// "stapler.ogg" slot 24. Adding or removing a name in the middle shifts the slots of those behind
// it, so the order matters as much as the names.
constexpr std::string_view kSounds[] = {
    "ouch1.ogg",         "ouch2.ogg",     "ouch3.ogg",      "hehem.ogg",         "coworkerouch1.ogg",
    "coworkerouch2.ogg", "hrow.ogg",      "yeah.ogg",       "getbacktowork.ogg", "worksmarternotharder.ogg",
    "excuseme.ogg",      "hi.ogg",        "super.ogg",      "backtoworkyou.ogg", "tick.ogg",
    "hmm.ogg",           "vacations.ogg", "workharder.ogg", "yourfired.ogg",     "ceoow.ogg",
    "promotion.ogg",     "demotion.ogg",  "coffeerun.ogg",  "hey.ogg",           "stapler.ogg",
};

}  // namespace

std::span<const ArtMember> ArtMembers() {
    return kArt;
}

// Compares the exact name, case included: "Menu.bmp" does not find "menu.bmp". The pointer refers
// to the table row itself and must not be freed; it is null for an unknown name, so callers have
// to test it.
const ArtMember* FindArtMember(std::string_view name) {
    for (const ArtMember& m : kArt)
        if (m.name == name) return &m;
    return nullptr;
}

// The span's length comes from the array, so it follows the table when names are added or removed.
std::span<const std::string_view> SoundMembers() {
    return kSounds;
}

}  // namespace bonko::tool
