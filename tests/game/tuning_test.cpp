// The tuning tables are the game's balance; these pin them to the values the game was tuned with,
// so that a slip in one number (a day that cannot be won, a bag with no CEO) shows at once.
#include "game/tuning.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bonko {
namespace {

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
