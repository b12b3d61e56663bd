// The numbers of a game: each day's quota, its mix of characters and its speed, the bonus rounds'
// lengths and patterns, and the score thresholds of promotions. They are the game's balance: a
// change here changes how it plays, so tests pin every value.
#pragma once

#include <array>
#include <cstdint>

namespace bonko {

inline constexpr int kDaysPerWeek = 5;
inline constexpr int kLevels = 20;         // four weeks of five days
inline constexpr int kOvertimeLevel = 15;  // after the fourth week, week 4 repeats from its Monday
inline constexpr int kMeterFull = 50;      // a day is won when the meter reaches this

// Indexed by level (day 0..19: week = level / 5, weekday = level % 5).
inline constexpr std::array<int16_t, kLevels> QuotaByLevel = {15, 20, 30, 40, 50, 20, 25, 30, 40, 50,
                                                              25, 30, 35, 40, 50, 30, 35, 40, 45, 50};
inline constexpr std::array<int16_t, kLevels> BossCountByLevel = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
                                                                  10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
inline constexpr std::array<int16_t, kLevels> CoworkerCountByLevel = {0, 0, 1, 1, 1, 2, 2, 2, 2, 2,
                                                                      3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
inline constexpr std::array<int16_t, kLevels> HrCountByLevel = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1,
                                                                2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
inline constexpr std::array<int16_t, kLevels> CeoCountByLevel = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
                                                                 1, 2, 2, 2, 2, 2, 2, 3, 3, 3};
// Single precision: the nearest float of each decimal, as the speed arithmetic uses them.
inline constexpr std::array<float, kLevels> SpeedByLevel = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.3f, 1.4f,
                                                            1.5f, 1.6f, 1.7f, 1.5f, 1.6f, 1.7f, 1.8f,
                                                            1.9f, 1.7f, 1.8f, 1.9f, 2.0f, 2.1f};

// Bonus-round patterns per week index min(level / 5, 3).
inline constexpr std::array<int16_t, 4> BonusWavesByWeek = {15, 23, 30, 40};

// Which of the nine slots (row x 3 + column) rise in each bonus pattern.
inline constexpr std::array<std::array<uint8_t, 9>, 5> BonusPatterns = {{
    {1, 0, 0, 0, 1, 0, 0, 0, 1},  // diagonal from the top left
    {1, 1, 1, 1, 0, 1, 1, 1, 1},  // ring without its centre
    {1, 0, 1, 0, 1, 0, 1, 0, 1},  // X
    {1, 0, 1, 1, 1, 1, 1, 0, 1},  // H
    {1, 1, 1, 0, 1, 0, 0, 1, 0},  // T
}};

// Scores above which a promotion is paid, once each per game.
inline constexpr std::array<int32_t, 3> PromotionThresholds = {50000, 100000, 200000};

inline constexpr float kStartSpeedFactor = 1.2f;
inline constexpr float kOvertimeSpeedStep = 0.1f;
inline constexpr int32_t kSpawnInterval = 600;  // scaled milliseconds between spawns
inline constexpr int16_t kDoublePointsMs = 4000;
inline constexpr int32_t kDayClockMs = 8 * 4000;  // 9 to 5 o'clock
// A lost day's screen (time expired, fired) takes the tap that starts a new game after this long.
inline constexpr int32_t kLostDayTapDelayMs = 750;

// Hit meter width lit after each loading step 0..8.
inline constexpr std::array<int16_t, 9> ProgressWidthByStep = {17, 38, 58, 78, 108, 138, 168, 200, 200};

}  // namespace bonko
