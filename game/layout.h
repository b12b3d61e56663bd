// Where everything lies on the 240 x 320 screen: sprites, tap areas, slots, numbers, the clock and
// the meter. The art is drawn for these places (bonko-sim's `shot FILE areas` outlines them).
#pragma once

#include <array>
#include <cstdint>

namespace bonko::layout {

struct Point {
    int16_t x, y;
};
struct Area {  // a tap area: origin and inclusive extent
    int16_t x, y, right, bottom;
};

// The nine slots, row by row.
inline constexpr std::array<Point, 9> kSlots = {{
    {28, 56},
    {96, 56},
    {160, 56},  // back row
    {24, 106},
    {96, 106},
    {168, 106},  // middle row
    {20, 170},
    {96, 170},
    {172, 170},  // front row
}};

inline constexpr Point kClock{90, 9};
inline constexpr int16_t kClockSize = 60;

// The tap areas, by button index: start, menu music, menu sound, back, quit, round sound, round
// music, instructions, credits, the boss picture of the menu.
inline constexpr std::array<Area, 10> kButtons = {{
    {22, 226, 48, 14},
    {22, 256, 77, 14},
    {22, 270, 77, 14},
    {215, 0, 35, 22},
    {74, 226, 34, 14},
    {200, 272, 20, 20},
    {220, 272, 20, 20},
    {22, 240, 82, 15},
    {22, 286, 77, 14},
    {130, 80, 116, 86},
}};

inline constexpr Point kDayName{55, 150};
inline constexpr Point kSuperBanner{0, 30};
inline constexpr Point kCheckSound{90, 267};
inline constexpr Point kCheckMusic{80, 254};
inline constexpr Point kFiredBanner{6, 135};
inline constexpr Point kTimeExpiredBanner{14, 135};
inline constexpr Point kMusicOffMark{220, 272};
inline constexpr Point kSoundOffMark{200, 272};
inline constexpr Point kContinue{80, 24};
inline constexpr Point kBossBubble{175, 35};
inline constexpr Point kCalendar{48, 90};
inline constexpr Point kBonusBanner{0, 106};
inline constexpr Point kSmallCeo{48, 10};
inline constexpr int16_t kPromotionFaceStep = 20;  // one face per promotion, from (0, 0) to the right

inline constexpr Point kScore{96, 277};
inline constexpr Point kHighScore{96, 297};
inline constexpr Point kFrameRate{1, 1};

// The hit meter: drawn from here, the pushed rectangle starts 5 columns further right.
inline constexpr Point kMeter{20, 250};
inline constexpr int16_t kMeterWidth = 200, kMeterHeight = 20;
inline constexpr float kMeterPixelsPerHit = 3.6f;

// The loading caption's top-left 72 x 12 pixels.
inline constexpr Point kLoadingCaption{90, 100};
inline constexpr int16_t kLoadingCaptionWidth = 72, kLoadingCaptionHeight = 12;
inline constexpr uint8_t kDimMeterAlpha = 96;

// The instruction page: background, then per character kind a text and a picture.
inline constexpr Point kInstructionPage{0, 0};
inline constexpr std::array<Point, 4> kInstructionTexts = {{{76, 48}, {76, 132}, {76, 184}, {76, 282}}};
inline constexpr std::array<Point, 4> kInstructionPictures = {{{20, 30}, {20, 105}, {20, 180}, {20, 255}}};

}  // namespace bonko::layout
