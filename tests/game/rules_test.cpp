// The rules of a day and of the weeks: starting a day, the clock, spawning, the fast-forward of a
// won day, the bonus round, promotions, overtime, and the long-frame mends.
#include <gtest/gtest.h>

#include "game/random.h"
#include "game/tuning.h"
#include "tests/game/game_fixture.h"

namespace bonko {
namespace {

using test::GameTest;

TEST_F(GameTest, StartDaySetsTheQuotaAndFillsTheBag) {
    game->StartDay(0);
    EXPECT_EQ(game->meter, 35);
    EXPECT_EQ(game->spawnBagSize, 10);
    game->StartDay(17);
    ASSERT_EQ(game->spawnBagSize, 19);
    int counts[4] = {};
    for (int i = 0; i < game->spawnBagSize; ++i)
        ++counts[game->spawnBag[size_t(i)]];
    EXPECT_EQ(counts[0], 10);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[3], 3);
    EXPECT_EQ(game->spawnBag[18], int(CharacterKind::Ceo));  // bosses first, CEOs last
}

TEST_F(GameTest, OvertimeRepeatsTheFourthWeekEverFaster) {
    game->setState(GameState::MainMenu);
    EXPECT_FLOAT_EQ(game->speedFactor, 1.2f);
    game->StartDay(20);
    EXPECT_EQ(game->level, 15);
    EXPECT_TRUE(game->overtime);
    EXPECT_EQ(game->meter, 50 - 30);
    EXPECT_EQ(game->speedFactor, 1.2f + 0.1f);
    game->StartDay(16);
    EXPECT_EQ(game->speedFactor, 1.2f + 0.1f + 0.1f);
    game->setState(GameState::TimeExpired);
    EXPECT_FALSE(game->overtime);
    EXPECT_FLOAT_EQ(game->speedFactor, 1.2f);
}

TEST_F(GameTest, ADayLastsThirtyTwoSecondsWhateverItsSpeed) {
    for (int level : {0, 19}) {
        StartAt(level, GameState::Round);
        game->speedFactor = 2.0f;
        int frames = 0;
        while (game->state == GameState::Round && frames < 5000) {
            Frame(20);
            ++frames;
        }
        EXPECT_EQ(game->state, GameState::TimeExpired);
        EXPECT_EQ(frames, 32000 / 20 + 1) << "one frame after the clock shows 5 o'clock";
    }
}

TEST_F(GameTest, TwoSpawnsASecondOnTheFirstMonday) {
    StartAt(0, GameState::Round);
    game->speedFactor = 1.2f;
    for (int i = 0; i < 50; ++i)  // 1000 ms: 24 scaled ms a frame, a spawn every 25 frames
        Frame(20);
    int up = 0;
    for (const Character& c : game->characters)
        if (c.state != CharacterState::Hidden) {
            ++up;
            EXPECT_EQ(c.kind, CharacterKind::Boss);
        }
    EXPECT_EQ(up, 2);
}

// Each spawn draws the slot first (among the hidden ones, in slot order), then the kind.
TEST_F(GameTest, SpawnDrawsSlotThenKind) {
    StartAt(7, GameState::Round);  // bag of 14: ten bosses, two coworkers, HR, CEO
    game->speedFactor = 1.0f;
    game->characters[0].SetState(CharacterState::Rising);
    const std::vector<int> r = test::RandSequence(11, 3);
    game->spawnClock = 599;
    Frame(1);                       // 1.5 x 1 ms truncates to 1 scaled ms: exactly one spawn
    const int slot = 1 + r[0] % 8;  // slot 0 is taken
    const auto kind = CharacterKind(game->spawnBag[size_t(r[1] % 14)]);
    EXPECT_EQ(game->characters[size_t(slot)].state, CharacterState::Rising);
    EXPECT_EQ(game->characters[size_t(slot)].kind, kind);
    EXPECT_EQ(Rand(), r[2]);
    EXPECT_EQ(game->spawnClock, 0);
}

TEST_F(GameTest, PickHiddenSlotWhenAllAreTaken) {
    for (Character& c : game->characters)
        c.SetState(CharacterState::Rising);
    EXPECT_EQ(game->PickHiddenSlot(), -1);
    game->characters[4].SetState(CharacterState::Hidden);
    const std::vector<int> r = test::RandSequence(5, 2);
    EXPECT_EQ(game->PickHiddenSlot(), 4);
    EXPECT_EQ(Rand(), r[1]) << "a draw is made even for the one hidden slot";
}

TEST_F(GameTest, AWonDayPaysFiftyAQuarterAsTheClockSpinsToFive) {
    StartAt(0, GameState::Round);
    game->clock.Advance(28000);  // 4 s of clock time left
    game->score = 1000;
    game->setState(GameState::DayComplete);
    int frames = 0;
    while (game->state == GameState::DayComplete && frames < 100) {
        Frame(50);  // 400 clock ms a frame
        ++frames;
    }
    EXPECT_EQ(game->score, 1200);
    EXPECT_EQ(game->highScore, 1200);
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(game->state, GameState::DayIntro);
    EXPECT_EQ(game->level, 1);
}

TEST_F(GameTest, AWonFridayLeadsToTheBonusRound) {
    StartAt(9, GameState::Round);
    game->clock.Advance(32000);
    game->setState(GameState::DayComplete);
    Frame(20);
    EXPECT_EQ(game->state, GameState::BonusIntro);
    EXPECT_EQ(game->bonusWavesLeft, 23);
    EXPECT_EQ(game->stateTimer, 1000);
    EXPECT_EQ(game->level, 9) << "the next day starts after the bonus round";
}

TEST_F(GameTest, BonusRoundShowsItsPatternsThenWaitsASecond) {
    test::RecordingSoundBank bank;
    for (auto [level, waves] : {std::pair{4, 15}, std::pair{19, 40}}) {
        StartAt(level, GameState::BonusIntro);
        game->setState(GameState::BonusRound);
        int patterns = 0, ms = 0;
        while (game->state == GameState::BonusRound && ms < 600000) {
            bool anyUp = false;
            for (const Character& c : game->characters)
                anyUp |= c.state != CharacterState::Hidden;
            const int16_t before = game->bonusWavesLeft;
            Frame(20);
            ms += 20;
            if (!anyUp && game->bonusWavesLeft == before - 1 && game->bonusWavesLeft >= 0) ++patterns;
        }
        EXPECT_EQ(patterns, waves);
        EXPECT_EQ(game->state, GameState::DayIntro);
        EXPECT_EQ(game->level, level == 19 ? 15 : level + 1);
        EXPECT_EQ(game->overtime, level == 19);
        const std::vector<int> played = bank.PlayedSlots();
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back(), assets::BackToWorkYou);
        game->setState(GameState::MainMenu);
    }
}

TEST_F(GameTest, PromotionsArePaidOncePerThreshold) {
    game->score = 100001;
    game->CheckPromotions();
    EXPECT_EQ(game->promotions, 2);
    EXPECT_EQ(game->promotionsAwarded, 2);
    game->CheckPromotions();
    EXPECT_EQ(game->promotions, 2);
    game->score = 200000;  // strictly greater is needed
    game->CheckPromotions();
    EXPECT_EQ(game->promotionsAwarded, 2);
}

TEST_F(GameTest, MainMenuTimerCyclesOverNineSeconds) {
    game->setState(GameState::MainMenu);
    game->stateTimer = 9000;
    Frame(20);
    EXPECT_EQ(game->stateTimer, 9020);
    Frame(20);
    EXPECT_EQ(game->stateTimer, 0);
}

// A frame of several seconds (the machine slept) must neither run the fast clock backwards nor
// turn the double-points time into half a minute.
TEST_F(GameTest, LongFramesSaturateInsteadOfWrapping) {
    StartAt(0, GameState::Round);
    game->doubleTimer = 4000;
    Frame(40000);
    EXPECT_LE(game->doubleTimer, 0);

    StartAt(0, GameState::Round);
    game->clock.Advance(1000);
    game->setState(GameState::DayComplete);
    const int32_t before = game->clock.elapsed;
    Frame(5000);  // 8 x 5000 would wrap in 16 bits to a negative advance
    EXPECT_GT(game->clock.elapsed, before);
}

}  // namespace
}  // namespace bonko
