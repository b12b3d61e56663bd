// The table of the game's files, pinned entry by entry: the clip in each sound-bank slot and the
// step that decodes it, and each picture's loading group and the image it lands in.
//
// These must match exactly, not just be plausible. The slot is how every game event picks what
// it plays; the step decides which slots a missing member leaves empty (a failed clip skips the
// rest of its group) and the order of the decodes; the group and target decide when a picture is
// loaded and which image the screens draw it from. The names are the archive members the asset
// build writes and the asset check reads, so a rename here must be one everywhere.
#include "game/assets.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "audio/sound_bank.h"

namespace bonko::assets {
namespace {

// The sound bank by slot.
constexpr std::string_view kSlotMembers[] = {
    "ouch1.ogg",         "ouch2.ogg",     "ouch3.ogg",      "hehem.ogg",         "coworkerouch1.ogg",
    "coworkerouch2.ogg", "hrow.ogg",      "yeah.ogg",       "getbacktowork.ogg", "worksmarternotharder.ogg",
    "excuseme.ogg",      "hi.ogg",        "super.ogg",      "backtoworkyou.ogg", "tick.ogg",
    "hmm.ogg",           "vacations.ogg", "workharder.ogg", "yourfired.ogg",     "ceoow.ogg",
    "promotion.ogg",     "demotion.ogg",  "coffeerun.ogg",  "hey.ogg",           "stapler.ogg",
};

// Checks the table from both sides: each slot is looked up through SoundSlotMember and compared
// with the list above, then the raw entries are counted by name and by slot. The lookup alone
// would not show a second entry for a slot already filled, because it returns one name per slot.
TEST(SoundTable, EachOfTheTwentyFiveSlotsHoldsItsClip) {
    static_assert(kSoundSlots == kSoundBankSlots, "the table and the bank have the same slots");
    static_assert(std::size(kSlotMembers) == size_t(kSoundSlots));
    // The uniqueness checks below rest on this count: 25 entries with 25 different slots can hold
    // no repeat.
    ASSERT_EQ(std::size(kSoundMembers), size_t(kSoundSlots));
    for (int slot = 0; slot < kSoundSlots; ++slot)
        EXPECT_EQ(SoundSlotMember(slot), kSlotMembers[slot]) << "slot " << slot;
    // One below the first slot and one past the last both give an empty name, so a caller may pass
    // an index out of range without reading beyond the table.
    EXPECT_EQ(SoundSlotMember(-1), "");
    EXPECT_EQ(SoundSlotMember(kSoundSlots), "");

    // A set drops duplicates, so a repeated name or slot shows as a smaller size: 25 entries with
    // slot 8 used twice would leave 24 slots in the set.
    std::set<std::string_view> names;
    std::set<int> slots;
    for (const SoundMember& m : kSoundMembers) {
        names.insert(m.name);
        slots.insert(m.slot);
    }
    EXPECT_EQ(names.size(), size_t(kSoundSlots)) << "no member is decoded twice";
    EXPECT_EQ(slots.size(), size_t(kSoundSlots)) << "no slot is filled twice";
}

// Compares entry by entry, so the order of the table itself is pinned and not just its contents.
// Swapping two clips of the same step fails here although every slot would still hold its clip.
TEST(SoundTable, ClipsAreDecodedInTheirStepsInLoadingOrder) {
    struct Expected {
        std::string_view name;
        int slot, step;
    };
    // Slots do not follow the order of decoding: the fourth entry, getbacktowork.ogg, goes to slot
    // 8 in step 5. The blank lines part the steps, which take 8, 6 and 11 clips, 25 together.
    const std::vector<Expected> expected = {
        {"ouch1.ogg", 0, 5},
        {"ouch2.ogg", 1, 5},
        {"ouch3.ogg", 2, 5},
        {"getbacktowork.ogg", 8, 5},
        {"backtoworkyou.ogg", 13, 5},
        {"yeah.ogg", 7, 5},
        {"worksmarternotharder.ogg", 9, 5},
        {"coworkerouch1.ogg", 4, 5},

        {"coworkerouch2.ogg", 5, 6},
        {"excuseme.ogg", 10, 6},
        {"hi.ogg", 11, 6},
        {"hrow.ogg", 6, 6},
        {"tick.ogg", 14, 6},
        {"hmm.ogg", 15, 6},

        {"hehem.ogg", 3, 7},
        {"vacations.ogg", 16, 7},
        {"workharder.ogg", 17, 7},
        {"yourfired.ogg", 18, 7},
        {"hey.ogg", 23, 7},
        {"coffeerun.ogg", 22, 7},
        {"stapler.ogg", 24, 7},
        {"super.ogg", 12, 7},
        {"ceoow.ogg", 19, 7},
        {"promotion.ogg", 20, 7},
        {"demotion.ogg", 21, 7},
    };
    // Fatal on purpose: the loop indexes both tables with one counter, so with different lengths
    // it would read past the end of the shorter one.
    ASSERT_EQ(std::size(kSoundMembers), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(kSoundMembers[i].name, expected[i].name) << "entry " << i;
        // Slot and step are compared as int, so that a failure prints numbers whatever type the
        // table stores them in.
        EXPECT_EQ(int(kSoundMembers[i].slot), expected[i].slot) << expected[i].name;
        EXPECT_EQ(int(kSoundMembers[i].step), expected[i].step) << expected[i].name;
    }
}

// Pins the picture table in order, then looks each name up again, so that the entries and
// FindArtMember are held to the same answer.
TEST(ArtTable, EachPictureLoadsInItsGroupIntoItsImage) {
    using G = ArtGroup;
    using T = ArtTarget;
    struct Expected {
        std::string_view name;
        ArtGroup group;
        ArtTarget target;
        int index;
    };
    // The index is a place in the target's array, not a loading position: bonko.bmp is the fourth
    // entry yet lands in Images 0. HourImages follow the working day, so 9.bmp is 0, 12.bmp is 3
    // and 1.bmp is 4. CharacterImages come in pairs, the plain picture at an even index and its
    // hit picture right after it; the character test finds the latter at kind * 2 + 1, so a pair
    // must not be split or turned round.
    const std::vector<Expected> expected = {
        {"Loading.bmp", G::Step0, T::Images, 3},
        {"BonkoMeter.bmp", G::Step0, T::Images, 4},

        {"menu.bmp", G::Step1, T::Images, 1},
        {"bonko.bmp", G::Step1, T::Images, 0},
        {"boss_gs.bmp", G::Step1, T::CharacterImages, 0},
        {"bossbonko_gs.bmp", G::Step1, T::CharacterImages, 1},
        {"coworker.bmp", G::Step1, T::CharacterImages, 2},
        {"coworkerbonko.bmp", G::Step1, T::CharacterImages, 3},
        {"hr.bmp", G::Step1, T::CharacterImages, 4},
        {"hrbonko.bmp", G::Step1, T::CharacterImages, 5},
        {"ceo.bmp", G::Step1, T::CharacterImages, 6},
        {"ceobonko.bmp", G::Step1, T::CharacterImages, 7},
        {"minute12.bmp", G::Step1, T::MinuteImages, 0},
        {"minute3.bmp", G::Step1, T::MinuteImages, 1},
        {"minute6.bmp", G::Step1, T::MinuteImages, 2},
        {"minute9.bmp", G::Step1, T::MinuteImages, 3},

        {"9.bmp", G::Step2, T::HourImages, 0},
        {"10.bmp", G::Step2, T::HourImages, 1},
        {"11.bmp", G::Step2, T::HourImages, 2},
        {"12.bmp", G::Step2, T::HourImages, 3},
        {"1.bmp", G::Step2, T::HourImages, 4},
        {"2.bmp", G::Step2, T::HourImages, 5},
        {"3.bmp", G::Step2, T::HourImages, 6},
        {"4.bmp", G::Step2, T::HourImages, 7},
        {"5.bmp", G::Step2, T::HourImages, 8},
        {"main.bmp", G::Step2, T::SpareImages, 1},
        {"check.bmp", G::Step2, T::UiImages, 14},
        {"check2.bmp", G::Step2, T::UiImages, 15},
        {"monday.bmp", G::Step2, T::DayImages, 0},
        {"tuesday.bmp", G::Step2, T::DayImages, 1},
        {"wednesday.bmp", G::Step2, T::DayImages, 2},
        {"thursday.bmp", G::Step2, T::DayImages, 3},
        {"friday.bmp", G::Step2, T::DayImages, 4},

        {"continue.bmp", G::Step3, T::UiImages, 13},
        {"over_main_stars_8.bmp", G::Step3, T::UiImages, 16},
        {"over_main_2xtext_8.bmp", G::Step3, T::UiImages, 17},
        {"char_main_bosstext_quitslacking_8.bmp", G::Step3, T::UiImages, 18},
        {"char_main_bosstext_clickstart_8.bmp", G::Step3, T::UiImages, 19},
        {"super.bmp", G::Step3, T::Images, 6},
        {"numbers.bmp", G::Step3, T::UiImages, 2},
        {"yourfired.bmp", G::Step3, T::UiImages, 0},
        {"timeexpired.bmp", G::Step3, T::UiImages, 1},
        {"offsymbol.bmp", G::Step3, T::UiImages, 3},
        {"calendar.bmp", G::Step3, T::UiImages, 20},
        {"BonusRound.bmp", G::Step3, T::UiImages, 21},
        {"ceosmall.bmp", G::Step3, T::UiImages, 22},

        {"inst1.bmp", G::Instructions, T::UiImages, 4},
        {"inst2.bmp", G::Instructions, T::UiImages, 5},
        {"inst3.bmp", G::Instructions, T::UiImages, 6},
        {"inst4.bmp", G::Instructions, T::UiImages, 7},
        {"inst5.bmp", G::Instructions, T::UiImages, 8},
        {"char_main_instr_boss_8.bmp", G::Instructions, T::UiImages, 9},
        {"char_main_instr_cowrkr_8.bmp", G::Instructions, T::UiImages, 10},
        {"char_main_instr_hr_8.bmp", G::Instructions, T::UiImages, 11},
        {"char_main_instr_ceo_8.bmp", G::Instructions, T::UiImages, 12},

        {"credits.bmp", G::Credits, T::Images, 5},
    };
    ASSERT_EQ(std::size(kArtMembers), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Taken by reference because the lookup below is compared by address; a copy would never
        // match.
        const ArtMember& m = kArtMembers[i];
        EXPECT_EQ(m.name, expected[i].name) << "entry " << i;
        EXPECT_EQ(m.group, expected[i].group) << expected[i].name;
        EXPECT_EQ(m.target, expected[i].target) << expected[i].name;
        EXPECT_EQ(int(m.index), expected[i].index) << expected[i].name;
        // The lookup must return this very entry, not an equal one. That also rules out two
        // entries with the same name, since one name can lead to one address only and the other
        // entry would fail.
        EXPECT_EQ(FindArtMember(expected[i].name), &m);
    }
    // The table has bonko.bmp, so only the case of the letters differs, and that is enough for the
    // lookup to find nothing.
    EXPECT_EQ(FindArtMember("BONKO.BMP"), nullptr) << "the table's own lookup is exact";
}

}  // namespace
}  // namespace bonko::assets
