// Office characters: motion, the tap area, the effects of a hit and the voice line on arrival.
#include "game/character.h"

#include <gtest/gtest.h>

#include "game/random.h"
#include "tests/game/game_fixture.h"

namespace bonko {
namespace {

// Most tests of taps and drawing start from this character, fully risen in a slot whose corner is
// (96, 106), and then change the one field they are about. SetState(Rising) runs first to clear
// what an earlier appearance leaves, such as wasHit and progress; state and offset are then
// written directly, which puts the character up without running Update and so without a voice line
// or a random draw.
Character Risen(CharacterKind kind) {
    Character c;
    c.x = 96;
    c.y = 106;
    c.SetKind(kind);
    c.SetState(CharacterState::Rising);
    c.state = CharacterState::Up;
    c.offset = 0;
    return c;
}

TEST(Character, RisesStaysAndSinksAtSixtyRowsPerScaledSecond) {
    const test::ScopedValue quiet(soundEnabled, false);  // no voice line, no random draw
    Character c;
    c.SetKind(CharacterKind::Boss);
    c.SetState(CharacterState::Rising);
    int32_t voiceClock = 0;
    struct Step {
        float seconds;
        CharacterState state;
        int16_t offset;
    };
    // Sinking starts from 7/6 s of progress, which no float holds exactly: its rows may come out
    // one lower than the decimal figure.
    const Step steps[] = {
        {0.5f, CharacterState::Rising, 40},  {0.5f, CharacterState::Rising, 10},
        {0.25f, CharacterState::Up, 0},  // 1.25 s: arrived; progress counts again from 0
        {0.25f, CharacterState::Up, 0},      {0.25f, CharacterState::Sinking, 0},
        {0.5f, CharacterState::Sinking, 30}, {0.5f, CharacterState::Sinking, 60},
        {0.5f, CharacterState::Hidden, 70},
    };
    // The offset is 70 less 60 rows per second of progress. Rising, 0.5 s gives 40 and 1.0 s gives
    // 10; 1.25 s would be 75 rows, so it stops at 0 and the state becomes Up. After 0.5 s there it
    // starts to sink from 7/6 s, which is 70 rows, and progress runs backwards: 0.5 s later 40
    // rows still show, offset 30, then 10 rows, offset 60, and the last step passes zero and hides
    // it.
    for (const Step& s : steps) {
        c.Update(s.seconds, voiceClock);
        EXPECT_EQ(c.state, s.state) << s.seconds;
        EXPECT_NEAR(c.offset, s.offset, 1) << s.seconds;
    }
}

// While rising or sinking, progress measures the height shown, so a character hit on its way up
// keeps its value and sinks from where it is. While Up it counts the stay instead and says nothing
// of height, so sinking from there must set it to the full 7/6 s (70 rows at 60 a second).
TEST(Character, SinkingStartsFromTheHeightReached) {
    Character c;
    c.SetState(CharacterState::Rising);
    c.progress = 0.5f;
    c.SetState(CharacterState::Sinking);  // hit while rising
    EXPECT_FLOAT_EQ(c.progress, 0.5f);
    c.state = CharacterState::Up;
    c.SetState(CharacterState::Sinking);
    EXPECT_FLOAT_EQ(c.progress, 7.0f / 6.0f);
    c.SetState(CharacterState::Hidden);
    EXPECT_EQ(c.offset, SlotSize);
    // Set by hand to show that the next rise clears it; a character is used again for later
    // appearances.
    c.wasHit = true;
    c.SetState(CharacterState::Rising);
    EXPECT_FALSE(c.wasHit);
    EXPECT_FLOAT_EQ(c.progress, 0.0f);
}

TEST(Character, TapMustLieStrictlyInsideTheVisiblePart) {
    struct Case {
        int16_t offset, x, y;
        bool hit;
    };
    // Slot at (96, 106): x 97..165 and y (106 + offset + 1)..175 hit.
    const Case cases[] = {{0, 96, 150, false},  {0, 97, 150, true},   {0, 165, 150, true},
                          {0, 166, 150, false}, {0, 120, 106, false}, {0, 120, 107, true},
                          {0, 120, 175, true},  {0, 120, 176, false}, {40, 120, 146, false},
                          {40, 120, 147, true}};
    // Each case needs a new character, because a tap that hits changes its state and would spoil
    // the next case.
    for (const Case& k : cases) {
        Character c = Risen(CharacterKind::Coworker);
        c.offset = k.offset;
        int16_t meter = 10, hr = 0;
        int32_t score = 1000;
        EXPECT_EQ(c.HitTest(k.x, k.y, meter, score, hr, false, GameState::Round), k.hit) << k.x << "," << k.y;
    }
    // The point (120, 150) would hit a risen character here, so the state alone causes the miss.
    Character hidden = Risen(CharacterKind::Boss);
    hidden.state = CharacterState::Hidden;
    int16_t meter = 0, hr = 0;
    int32_t score = 0;
    EXPECT_FALSE(hidden.HitTest(120, 150, meter, score, hr, false, GameState::Round));
}

TEST(Character, EffectsOfAHitByKind) {
    struct Case {
        CharacterKind kind;
        bool doubled;
        GameState state;
        int16_t meterBefore;
        int32_t scoreBefore;
        int16_t meterAfter;
        int32_t scoreAfter;
        int16_t hrAfter;
        CharacterState motion;
    };
    // A coworker costs 200 points in a round, never below zero: 150 becomes 0 and 500 becomes 300,
    // and a meter at 0 stays there. In the bonus round the points are not taken, and doubled they
    // are 200 gained. Doubling gives the boss two meter steps but HR still one, though HR's 200
    // points become 400. The CEO leaves meter and score alone and reports through hr with
    // CeoHitMarker.
    const Case cases[] = {
        {CharacterKind::Boss, false, GameState::Round, 35, 0, 36, 100, 0, CharacterState::Sinking},
        {CharacterKind::Boss, true, GameState::Round, 35, 0, 37, 200, 0, CharacterState::Sinking},
        {CharacterKind::Coworker, false, GameState::Round, 35, 150, 34, 0, 0, CharacterState::Sinking},
        {CharacterKind::Coworker, false, GameState::Round, 0, 500, 0, 300, 0, CharacterState::Sinking},
        {CharacterKind::Coworker, false, GameState::BonusRound, 35, 150, 34, 150, 0, CharacterState::Sinking},
        {CharacterKind::Coworker, true, GameState::BonusRound, 35, 150, 34, 350, 0, CharacterState::Sinking},
        {CharacterKind::Hr, false, GameState::Round, 35, 0, 36, 200, 1, CharacterState::Up},
        {CharacterKind::Hr, true, GameState::Round, 35, 0, 36, 400, 1, CharacterState::Up},
        {CharacterKind::Ceo, false, GameState::Round, 35, 70, 35, 70, CeoHitMarker, CharacterState::Sinking},
    };
    for (const Case& k : cases) {
        Character c = Risen(k.kind);
        int16_t meter = k.meterBefore, hr = 0;
        int32_t score = k.scoreBefore;
        ASSERT_TRUE(c.HitTest(120, 150, meter, score, hr, k.doubled, k.state));
        EXPECT_EQ(meter, k.meterAfter) << int(k.kind);
        EXPECT_EQ(score, k.scoreAfter) << int(k.kind);
        EXPECT_EQ(hr, k.hrAfter) << int(k.kind);
        EXPECT_EQ(c.state, k.motion) << int(k.kind);
        // Pictures lie in pairs by kind, plain then hit, so a kind of value 2 has its hit picture
        // at index 5.
        EXPECT_EQ(c.sprite.image, &characterImages[size_t(k.kind) * 2 + 1]) << "hit picture";
        EXPECT_TRUE(c.wasHit);
        // A hit character takes no second tap while it sinks, unless it is HR.
        EXPECT_EQ(c.HitTest(120, 150, meter, score, hr, k.doubled, k.state), k.kind == CharacterKind::Hr);
    }
}

// Points are paid on every tap (3 x 200 = 600), while the meter step and the sound come once in
// the three taps. The count in hr belongs to the caller and must be carried from tap to tap, since
// the third is what sends HR down.
TEST(Character, ThreeTapsOnHrPayEachTimeRaiseTheMeterOnceAndSendItDown) {
    test::RecordingSoundBank bank;
    Character c = Risen(CharacterKind::Hr);
    int16_t meter = 20, hr = 0;
    int32_t score = 0;
    for (int tap = 1; tap <= 3; ++tap) {
        ASSERT_TRUE(c.HitTest(120, 150, meter, score, hr, false, GameState::Round));
        EXPECT_EQ(hr, tap);
        EXPECT_EQ(c.state, tap < 3 ? CharacterState::Up : CharacterState::Sinking);
    }
    EXPECT_EQ(score, 600);
    EXPECT_EQ(meter, 21);
    EXPECT_EQ(bank.PlayedSlots(), std::vector<int>{assets::HrOw});
}

TEST(Character, CeoHitShowsItFullyRisenBeforeItSinks) {
    Character c = Risen(CharacterKind::Ceo);
    c.state = CharacterState::Rising;
    c.offset = 30;
    // Progress has to agree with the offset above: 40 rows risen of 70 leave 30.
    c.progress = 40.0f / 60.0f;
    int16_t meter = 0, hr = 0;
    int32_t score = 0;
    ASSERT_TRUE(c.HitTest(120, 150, meter, score, hr, false, GameState::Round));
    EXPECT_EQ(c.offset, 0);
    int32_t voiceClock = 0;
    // Zero seconds leave progress as it is but work the offset out again from it, so the full
    // height set by the hit lasts only until the next Update.
    c.Update(0.0f, voiceClock);  // the same frame's update puts it back where it was
    EXPECT_EQ(c.offset, 30);
}

// The hit sound's random draw is made whether or not sound is on, so switching sound off never
// changes what spawns later; the voice line's draws only happen with sound on.
TEST(Character, RandomDrawsOfHitsAndVoiceLines) {
    test::RecordingSoundBank bank;
    for (bool sound : {true, false}) {
        const test::ScopedValue switched(soundEnabled, sound);
        // Reads the coming draws ahead: the hit must use r[0], so the test's own Rand() after it
        // has to give r[1].
        const std::vector<int> r = test::RandSequence(7, 2);
        Character c = Risen(CharacterKind::Boss);
        int16_t meter = 0, hr = 0;
        int32_t score = 0;
        ASSERT_TRUE(c.HitTest(120, 150, meter, score, hr, false, GameState::Round));
        EXPECT_EQ(Rand(), r[1]) << "one draw per boss hit";
        // One bank serves all passes, and each pass expects its own sounds only.
        const std::vector<int> played = bank.PlayedSlots();
        EXPECT_EQ(played, sound ? std::vector<int>{assets::Ouch1 + r[0] % 3} : std::vector<int>{});
    }

    const CharacterKind kinds[] = {CharacterKind::Boss, CharacterKind::Coworker, CharacterKind::Hr,
                                   CharacterKind::Ceo};
    // Rows follow the order of kinds, and the order within a row matters too: the second draw,
    // modulo the row's length, picks the line. For the boss's five lines a draw of 7 gives index
    // 2, Yeah.
    const std::vector<std::vector<int>> lines = {{assets::GetBackToWork, assets::WorkSmarterNotHarder,
                                                  assets::Yeah, assets::BackToWorkYou, assets::Hehem},
                                                 {assets::Hey, assets::CoffeeRun, assets::Stapler},
                                                 {assets::Super, assets::Hi, assets::ExcuseMe},
                                                 {assets::WorkHarder, assets::Hmm, assets::Vacations}};
    int spoken = 0;
    for (unsigned seed = 1; seed < 40; ++seed) {
        const size_t k = seed % 4;
        const std::vector<int> r = test::RandSequence(seed, 3);
        Character c;
        c.SetKind(kinds[k]);
        c.SetState(CharacterState::Rising);
        // The smallest value that allows a line; the last loop shows that 0 does not.
        int32_t voiceClock = 1;
        c.Update(2.0f, voiceClock);  // arrives in one step
        ASSERT_EQ(c.state, CharacterState::Up);
        // The first draw decides whether to speak, 40 values in 100, and is used up even when the
        // answer is no.
        const bool speaks = r[0] % 100 < 40;
        const std::vector<int> played = bank.PlayedSlots();
        if (speaks) {
            ++spoken;
            // Speaking sets the clock back, so more than 3000 must be added before another line
            // can come.
            EXPECT_EQ(voiceClock, -3000);
            EXPECT_EQ(played, std::vector<int>{lines[k][size_t(r[1]) % lines[k].size()]}) << seed;
            EXPECT_EQ(Rand(), r[2]);
        } else {
            EXPECT_EQ(voiceClock, 1);
            EXPECT_TRUE(played.empty());
            EXPECT_EQ(Rand(), r[1]);
        }
    }
    // Guards the loop itself: if no seed led to a line, the checks on spoken lines would never
    // have run.
    EXPECT_GT(spoken, 0);

    // No line (and no draw) when the gap since the last one is too short or sound is off.
    for (auto [sound, clockValue] : {std::pair{true, 0}, std::pair{false, 5000}}) {
        const test::ScopedValue switched(soundEnabled, sound);
        const std::vector<int> r = test::RandSequence(3, 1);
        Character c;
        c.SetState(CharacterState::Rising);
        int32_t voiceClock = clockValue;
        c.Update(2.0f, voiceClock);
        EXPECT_EQ(voiceClock, clockValue);
        EXPECT_EQ(Rand(), r[0]);
    }
}

// With offset 30 the top edge is 106 + 30 = 136 and the bottom stays at 106 + 70 = 176, so 40 rows
// show. The target is large enough to hold the whole slot, so no clipping enters into these
// figures.
TEST(Character, DrawShowsTheRisenRowsFromTheSlotsLowerEdge) {
    Character c = Risen(CharacterKind::Boss);
    c.offset = 30;
    Surface target;
    ASSERT_TRUE(Create(target, 240, 320, PixelFormat::Rgb565));
    ScreenRect r;
    EXPECT_TRUE(c.Draw(&target, &r));
    EXPECT_EQ(r.top, 136);
    EXPECT_EQ(r.bottom, 176);
    c.state = CharacterState::Hidden;
    // Arbitrary values, to show that a hidden character's Draw returns false without writing the
    // rectangle.
    ScreenRect untouched{1, 2, 3, 4};
    EXPECT_FALSE(c.Draw(&target, &untouched));
    EXPECT_EQ(untouched, (ScreenRect{1, 2, 3, 4}));
}

}  // namespace
}  // namespace bonko
