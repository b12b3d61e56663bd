// Taps by state: the menu's overlapping areas and the order they are tested in, starting and
// leaving days, hits and their outcomes, the switches, and the wait before a new game.
#include <gtest/gtest.h>

#include "game/random.h"
#include "tests/game/game_fixture.h"

namespace bonko {
namespace {

using test::GameTest;

TEST_F(GameTest, MenuTapOnInstructionsAndStartAtOnceStartsAGame) {
    game->setState(GameState::MainMenu);
    // A score other than 0, so that the 0 expected below can only come from the reset a new game
    // makes, not from the state change alone.
    game->score = 500;
    Tap(70, 240);  // the top row of the instructions and the bottom row of start
    Frame(20);
    EXPECT_EQ(game->state, GameState::DayIntro);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->level, 0);
}

TEST_F(GameTest, MenuSwitchesEndTheTap) {
    game->setState(GameState::MainMenu);
    // Both switches cover this row, yet only music goes off: the first area that matches ends the
    // tap. The taps after it build on the flags this one leaves.
    Tap(50, 270);  // bottom row of the music switch, top row of the sound switch
    Frame(20);
    EXPECT_FALSE(musicEnabled);
    EXPECT_TRUE(soundEnabled);
    Tap(50, 275);
    Frame(20);
    EXPECT_FALSE(soundEnabled);
    Tap(50, 260);  // the switch enabled itself again
    Frame(20);
    EXPECT_TRUE(musicEnabled);
    EXPECT_EQ(game->state, GameState::MainMenu);
}

TEST_F(GameTest, BossPictureClearsTheHighScoreOnlyWhileItSpeaks) {
    test::RecordingSoundBank bank;
    game->setState(GameState::MainMenu);
    game->highScore = 1234;
    game->stateTimer = 2900;
    Tap(180, 120);
    Frame(20);  // 2920: no bubble yet
    EXPECT_EQ(game->highScore, 1234);
    // The first value at which the bubble shows. The tap is handled before the frame adds its 20
    // ms, so it is judged at 3001.
    game->stateTimer = 3001;
    soundEnabled = false;
    // RandSequence seeds again after listing the values, so the game's next draw is r[0]. Finding
    // r[1] afterwards proves that the tap drew exactly once.
    const std::vector<int> r = test::RandSequence(2, 2);
    Tap(180, 120);
    Frame(20);
    EXPECT_EQ(game->highScore, 0);
    EXPECT_EQ(Rand(), r[1]) << "drawn even with effects off";
    EXPECT_TRUE(bank.PlayedSlots().empty());
    soundEnabled = true;
    game->highScore = 10;
    const std::vector<int> s = test::RandSequence(3, 1);
    Tap(180, 120);
    Frame(20);
    // The draw picks one of three neighbouring slots: a remainder of 2, for example, gives Ouch1 +
    // 2.
    EXPECT_EQ(bank.PlayedSlots(), std::vector<int>{assets::Ouch1 + s[0] % 3});
}

TEST_F(GameTest, IntroTapsStartTheDayAndASecondTapIsAlreadyPlayed) {
    StartAt(0, GameState::DayIntro);
    Tap(120, 200);
    // Both taps wait in the queue for the same frame. The first moves the state to Round, so the
    // second is tested against Round's areas and leaves for the menu before the frame ends.
    Tap(225, 10);  // the back button: handled in Round already
    Frame(20);
    EXPECT_EQ(game->state, GameState::MainMenu);
    StartAt(0, GameState::DayIntro);
    Tap(225, 10);
    Frame(20);
    EXPECT_EQ(game->state, GameState::MainMenu);
    StartAt(4, GameState::BonusIntro);
    Tap(120, 200);
    Frame(20);
    EXPECT_EQ(game->state, GameState::BonusRound);
}

TEST_F(GameTest, RoundSwitchAreasOverlapAndBothToggle) {
    StartAt(0, GameState::DayIntro);
    game->setState(GameState::Round);
    // This point lies in both switch areas and, unlike in the menu, the first match does not end
    // the tap. The next point, ten pixels to the right, reaches music alone.
    Tap(220, 280);
    Frame(20);
    EXPECT_FALSE(musicEnabled);
    EXPECT_FALSE(soundEnabled);
    Tap(230, 280);
    Frame(20);
    EXPECT_TRUE(musicEnabled);
    EXPECT_FALSE(soundEnabled);
}

TEST_F(GameTest, TheLowerSlotTakesATapWhereCharactersOverlap) {
    StartAt(3, GameState::Round);
    Raise(0, CharacterKind::Hr);    // (28, 56): y 57..125
    Raise(3, CharacterKind::Boss);  // (24, 106): y 107..175
    // Row 120 lies in both ranges, 57..125 and 107..175, so only the order in which slots are
    // tested decides who is hit.
    Tap(50, 120);
    Frame(1);
    EXPECT_TRUE(game->characters[0].wasHit);
    EXPECT_FALSE(game->characters[3].wasHit);
    EXPECT_EQ(game->hrTaps, 1);
    // The product is 1.56 and truncates to 1, so after this 1 ms frame the popup has 999 left.
    EXPECT_EQ(game->popups[0].life, 1000 - int32_t(1.3f * 1.2f * 1.0f));
    EXPECT_EQ(game->popups[0].x, 28 + 15);
}

TEST_F(GameTest, FilledMeterWinsTheDay) {
    StartAt(0, GameState::Round);
    // One short of the 50 that wins the day; an undoubled boss hit adds 1.
    game->meter = 49;
    auto [x, y] = Inside(Raise(4, CharacterKind::Boss));
    Tap(x, y);
    Frame(20);
    EXPECT_EQ(game->state, GameState::DayComplete);
    EXPECT_EQ(game->score, 100);
    EXPECT_EQ(game->highScore, 100);
}

TEST_F(GameTest, ThirdHrTapGivesDoublePointsAndLeavesAFullMeterRunning) {
    StartAt(3, GameState::Round);
    game->meter = 48;
    // Two taps on one HR character raise the meter once; the third, on another, fills it.
    auto [x, y] = Inside(Raise(4, CharacterKind::Hr));
    for (int tap = 0; tap < 2; ++tap) {
        Tap(x, y);
        Frame(1);
    }
    EXPECT_EQ(game->meter, 49);
    EXPECT_EQ(game->hrTaps, 2);
    std::tie(x, y) = Inside(Raise(5, CharacterKind::Hr));
    Tap(x, y);
    Frame(1);
    EXPECT_EQ(game->meter, 50);
    EXPECT_EQ(game->state, GameState::Round) << "the third tap ends the test before the day-won check";
    // The third tap sets 4000, and the same frame already takes its 1 ms off.
    EXPECT_EQ(game->doubleTimer, 4000 - 1);
    EXPECT_EQ(game->hrTaps, 0);
    // Double points are still running, so this boss adds 2, from 50 to 52, and the day-won check
    // skipped before is now reached.
    auto [bx, by] = Inside(Raise(7, CharacterKind::Boss));
    Tap(bx, by);
    Frame(1);
    EXPECT_EQ(game->state, GameState::DayComplete);
    EXPECT_EQ(game->meter, 52);
    EXPECT_TRUE(game->popups[7].image == &uiImages[17]) << "the doubled popup";
}

TEST_F(GameTest, CeoCostsAPromotionOrTheJob) {
    test::RecordingSoundBank bank;
    StartAt(7, GameState::Round);
    // One promotion in hand: the first CEO takes it down to 0 and play goes on, the second takes
    // it to -1, which ends the job.
    game->promotions = 1;
    game->meter = 40;
    game->score = 900;
    auto [x, y] = Inside(Raise(4, CharacterKind::Ceo));
    Tap(x, y);
    Frame(1);
    EXPECT_EQ(game->promotions, 0);
    EXPECT_EQ(game->state, GameState::Round);
    EXPECT_EQ(game->meter, 40);
    EXPECT_EQ(game->score, 900);
    EXPECT_EQ(game->hrTaps, 0);
    // Reading the list also clears it, so the check after the second CEO sees that tap's sound
    // alone.
    EXPECT_EQ(bank.PlayedSlots(), std::vector<int>{assets::Demotion});

    std::tie(x, y) = Inside(Raise(5, CharacterKind::Ceo));
    Tap(x, y);
    Frame(1);
    EXPECT_EQ(game->state, GameState::Fired);
    EXPECT_EQ(game->promotions, -1);
    EXPECT_EQ(bank.PlayedSlots(), std::vector<int>{assets::YourFired});
}

TEST_F(GameTest, CeoInTheBonusRoundPays) {
    test::RecordingSoundBank bank;
    StartAt(4, GameState::BonusIntro);
    game->setState(GameState::BonusRound);
    game->doubleTimer = 1000;
    auto [x, y] = Inside(Raise(4, CharacterKind::Ceo));
    Tap(x, y);
    Frame(1);
    EXPECT_EQ(game->score, 800);
    EXPECT_EQ(game->state, GameState::BonusRound);
    const std::vector<int> played = bank.PlayedSlots();
    ASSERT_FALSE(played.empty());
    // Only the first sound is fixed here; others may follow it.
    EXPECT_EQ(played.front(), assets::CeoOw);
}

TEST_F(GameTest, ANewGameOnlyAfterThreeQuartersOfASecond) {
    StartAt(5, GameState::Round);
    game->score = 700;
    game->setState(GameState::TimeExpired);
    Frame(749);
    Tap(120, 200);
    Frame(1);  // handled before the timer counts this frame: 749
    EXPECT_EQ(game->state, GameState::TimeExpired);
    // The frame before brought the timer to 750, so this tap is accepted: 749 is too early and 750
    // is enough.
    Tap(120, 200);
    Frame(1);
    EXPECT_EQ(game->state, GameState::DayIntro);
    EXPECT_EQ(game->level, 0);
    EXPECT_EQ(game->score, 0);
}

TEST_F(GameTest, ScreensWithoutTapsIgnoreThem) {
    for (GameState s :
         {GameState::DayComplete, GameState::InstructionsExit, GameState::CreditsExit, GameState::Loading}) {
        // Written directly rather than through setState, so nothing that entering a state does can
        // affect the result.
        game->state = s;
        Tap(120, 200);
        // With no time passing, a change of state could come only from the tap. The queue must
        // still be emptied, or the tap would act on a later screen.
        Frame(0);
        EXPECT_EQ(game->state, s);
        EXPECT_TRUE(game->inputQueue.empty());
    }
}

TEST_F(GameTest, OnlyStylusDownCounts) {
    game->setState(GameState::MainMenu);
    // The point is inside the start button, so a stylus press there would start a game; the input
    // code is the only reason these are ignored.
    for (uint32_t code : {PenUp, AltPenDown, AltPenUp, APress, EnterPress, StartRelease})
        game->queueInput(code, 0, 40, 230);  // on the start button
    Frame(20);
    EXPECT_EQ(game->state, GameState::MainMenu);
}

}  // namespace
}  // namespace bonko
