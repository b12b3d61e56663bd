// The tuning tables are the game's balance. The first tests check, through the game where it reads
// the numbers, what they must produce in play: days that can be won, weeks that get harder, a mix
// of characters that only grows, bonus rounds that get longer. The last two pin the tables
// themselves, and that is deliberate: they are the original game's numbers, kept exactly and not
// derived from anything, so one can slip (a 35 for a 30 on a Wednesday) without breaking any
// property above, while the recorded plays, the scenarios' expected output and every stored high
// score depend on each of them.
#include "game/tuning.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/layout.h"
#include "tests/game/game_fixture.h"

namespace bonko {
namespace {

using TuningInPlay = test::GameTest;

// A day as the game starts and runs it.
struct Day {
    int quota;             // the hits that fill the meter from where the day starts it
    int counts[4];         // bosses, coworkers, HR and CEOs in the spawn bag
    int32_t pacePer100ms;  // the scaled milliseconds a 100 ms frame of its round counts
};

std::vector<Day> StartEveryDay(Game& game) {
    std::vector<Day> days;
    for (int level = 0; level < kLevels; ++level) {
        game.setState(GameState::MainMenu);  // a new game's speed
        game.StartDay(level);
        Day d{kMeterFull - game.meter, {}, 0};
        for (int i = 0; i < game.spawnBagSize; ++i)
            ++d.counts[game.spawnBag[size_t(i)]];
        game.setState(GameState::Round);
        game.update(100, 0.1f);  // no spawn yet: even on the fastest day the first is some 240 ms away
        d.pacePer100ms = game.spawnClock;
        days.push_back(d);
    }
    return days;
}

// The first day on which `kind` is in the bag; kLevels when never.
int FirstDayWith(const std::vector<Day>& days, int kind) {
    for (size_t l = 0; l < days.size(); ++l)
        if (days[l].counts[kind] > 0) return int(l);
    return kLevels;
}

TEST_F(TuningInPlay, EveryDayCanBeWonAndEachWeekGetsHarder) {
    const std::vector<Day> days = StartEveryDay(*game);
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(level);
        const Day& d = days[size_t(level)];
        EXPECT_GT(d.quota, 0);
        EXPECT_LE(d.quota, kMeterFull) << "the meter never starts below empty";
        if (level % kDaysPerWeek == kDaysPerWeek - 1) {
            EXPECT_EQ(d.quota, kMeterFull) << "Fridays start empty";
        }
        // The boss is what the game is about: at least half of every bag.
        EXPECT_GE(2 * d.counts[0], d.counts[0] + d.counts[1] + d.counts[2] + d.counts[3]);
        if (level == 0) continue;
        const Day& before = days[size_t(level - 1)];
        for (int kind = 1; kind < 4; ++kind)
            EXPECT_GE(d.counts[kind], before.counts[kind]) << "a kind once met never gets rarer: " << kind;
        if (level % kDaysPerWeek != 0) {
            EXPECT_GT(d.quota, before.quota) << "within a week each day asks for more";
            EXPECT_GT(d.pacePer100ms, before.pacePer100ms) << "and runs faster";
        } else {
            const Day& lastMonday = days[size_t(level - kDaysPerWeek)];
            EXPECT_GT(d.quota, lastMonday.quota) << "each week starts harder than the one before";
            EXPECT_GT(d.pacePer100ms, lastMonday.pacePer100ms);
            EXPECT_LT(d.pacePer100ms, before.pacePer100ms) << "but slower than the Friday before it";
        }
    }
    // The first days teach the boss alone; then come the coworkers, HR, and last the CEO, who costs
    // a promotion.
    EXPECT_GT(FirstDayWith(days, 1), 1);
    EXPECT_LT(FirstDayWith(days, 1), FirstDayWith(days, 2));
    EXPECT_LT(FirstDayWith(days, 2), FirstDayWith(days, 3));
    EXPECT_LT(FirstDayWith(days, 3), kLevels);
}

TEST_F(TuningInPlay, BonusRoundsGetLongerAndShowShapes) {
    int wavesBefore = 0;
    for (int week = 0; week < kLevels / kDaysPerWeek; ++week) {
        game->StartDay(week * kDaysPerWeek + kDaysPerWeek - 1);
        game->setState(GameState::BonusIntro);
        EXPECT_GT(game->bonusWavesLeft, wavesBefore) << week;
        wavesBefore = game->bonusWavesLeft;
    }
    game->StartDay(kLevels + kDaysPerWeek - 1);  // a Friday of overtime: the fourth week's round
    game->setState(GameState::BonusIntro);
    EXPECT_EQ(game->bonusWavesLeft, wavesBefore);

    // Five different shapes, each a few slots and never all nine.
    std::set<std::array<uint8_t, 9>> shapes(BonusPatterns.begin(), BonusPatterns.end());
    EXPECT_EQ(shapes.size(), BonusPatterns.size());
    for (const auto& pattern : BonusPatterns) {
        int lit = 0;
        for (uint8_t slot : pattern)
            lit += slot;
        EXPECT_GE(lit, 3);
        EXPECT_LT(lit, 9);
    }
}

TEST(Tuning, PromotionsAndTheLoadingMeterRise) {
    for (size_t i = 1; i < PromotionThresholds.size(); ++i)
        EXPECT_GT(PromotionThresholds[i], PromotionThresholds[i - 1]);
    EXPECT_GT(ProgressWidthByStep.front(), 0);
    for (size_t i = 1; i < ProgressWidthByStep.size(); ++i)
        EXPECT_GE(ProgressWidthByStep[i], ProgressWidthByStep[i - 1]);
    EXPECT_EQ(ProgressWidthByStep.back(), layout::kMeterWidth) << "the meter is full when loading ends";
}

// The pins: the original's numbers, which must not drift (see the top of the file).
TEST(Tuning, DaysOfTheFourWeeks) {
    struct Day {
        int quota, bosses, coworkers, hr, ceos;
        double speed;
    };
    const Day days[kLevels] = {
        {15, 10, 0, 0, 0, 1.0}, {20, 10, 0, 0, 0, 1.1}, {30, 10, 1, 0, 0, 1.2}, {40, 10, 1, 1, 0, 1.3},
        {50, 10, 1, 1, 0, 1.4}, {20, 10, 2, 1, 0, 1.3}, {25, 10, 2, 1, 0, 1.4}, {30, 10, 2, 1, 1, 1.5},
        {40, 10, 2, 1, 1, 1.6}, {50, 10, 2, 1, 1, 1.7}, {25, 10, 3, 2, 1, 1.5}, {30, 10, 3, 2, 2, 1.6},
        {35, 10, 3, 2, 2, 1.7}, {40, 10, 3, 2, 2, 1.8}, {50, 10, 3, 2, 2, 1.9}, {30, 10, 4, 2, 2, 1.7},
        {35, 10, 4, 2, 2, 1.8}, {40, 10, 4, 2, 3, 1.9}, {45, 10, 4, 2, 3, 2.0}, {50, 10, 4, 2, 3, 2.1},
    };
    for (int l = 0; l < kLevels; ++l) {
        const Day& d = days[l];
        EXPECT_EQ(QuotaByLevel[size_t(l)], d.quota) << l;
        EXPECT_EQ(BossCountByLevel[size_t(l)], d.bosses) << l;
        EXPECT_EQ(CoworkerCountByLevel[size_t(l)], d.coworkers) << l;
        EXPECT_EQ(HrCountByLevel[size_t(l)], d.hr) << l;
        EXPECT_EQ(CeoCountByLevel[size_t(l)], d.ceos) << l;
        // Single precision: the speed arithmetic (speed x factor x ms, truncated) depends on it.
        EXPECT_EQ(SpeedByLevel[size_t(l)], float(d.speed)) << l;
    }
}

TEST(Tuning, BonusRoundsAndPatterns) {
    EXPECT_EQ(BonusWavesByWeek, (std::array<int16_t, 4>{15, 23, 30, 40}));
    // Rows top to bottom: diagonal, ring, X, H, T.
    const char* shapes[5] = {"100010001", "111101111", "101010101", "101111101", "111010010"};
    for (size_t p = 0; p < 5; ++p)
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(BonusPatterns[p][i], shapes[p][i] - '0') << p << " " << i;
    EXPECT_EQ(PromotionThresholds, (std::array<int32_t, 3>{50000, 100000, 200000}));
    EXPECT_EQ(ProgressWidthByStep, (std::array<int16_t, 9>{17, 38, 58, 78, 108, 138, 168, 200, 200}));
}

}  // namespace
}  // namespace bonko
