// Records the game's parts share: the numbered states, the process-wide art, clips and switches,
// the invisible tap areas and the wall clock of a working day.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "audio/voice_pool.h"
#include "game/assets.h"
#include "graphics/screen_rect.h"
#include "graphics/sprite.h"
#include "graphics/surface.h"

namespace bonko {

// What the player sees; the numbers are part of the behaviour (state 4 is never entered).
enum class GameState : int32_t {
    MainMenu = 0,
    DayIntro = 1,
    Round = 2,
    BonusRound = 3,
    Unused = 4,
    BonusIntro = 5,
    TimeExpired = 6,
    Fired = 7,
    DayComplete = 8,
    InstructionsLoading = 9,
    Instructions = 10,
    InstructionsExit = 11,
    Loading = 12,
    LoadingStart = 13,
    CreditsLoading = 14,
    Credits = 15,
    CreditsExit = 16,
};
inline constexpr int kGameStateCount = 17;

// The screens drawn on the office picture: the intros, the rounds and their endings.
bool IsDayScreen(GameState state);
// The screens drawn incrementally, repainting only recorded rectangles from their background.
inline bool IsDrawnIncrementally(GameState state) {
    return state == GameState::MainMenu || IsDayScreen(state);
}

// "MainMenu", "DayIntro", ...; "State4" for the unused number.
std::string_view GameStateName(GameState state);
std::optional<GameState> GameStateFromName(std::string_view name);

// Process-wide art: the eight character pictures (normal and hit, per kind) and the screens'
// pictures, loaded by the loading steps and shared by every sprite that shows them.
extern std::array<Surface, 8> characterImages;
extern std::array<Surface, 23> uiImages;

// The player's two switches, stored in the settings between runs.
extern bool musicEnabled;
extern bool soundEnabled;

// The voices every sound effect plays on.
extern VoicePool voicePool;

// Plays the clip of `slot` while sound effects are on and the slot holds a clip.
void PlaySound(assets::SoundSlot slot);

// An invisible tap area; its picture is part of the background art.
struct Button {
    // Relative to (x, y), both ends inclusive.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int16_t x = 0, y = 0;
    Sprite sprite;  // moved to the button's place, never given an image

    // True (and the button disabled) when enabled and the tap lies inside.
    bool Hit(int16_t tapX, int16_t tapY);
};

// The wall clock of a working day: 9 to 5 o'clock in 32 seconds, a quarter hour a second.
struct GameClock {
    struct Step {
        bool advanced = false;
        bool quarterChanged = false;
    };

    int32_t elapsed = 0;  // clock milliseconds since 9 o'clock
    std::array<Sprite, 4> quarterImages;
    std::array<Sprite, 9> hourImages;
    int16_t x = 0, y = 0;
    int8_t hour = 0;     // 0 = 9 o'clock .. 8 = 5 o'clock
    int8_t quarter = 0;  // 0..3
    bool running = true;

    Step Advance(int32_t ms);
    // Hour face, then the minute hand over it; reports the minute hand's rectangle.
    ScreenRect Draw(Surface* target);
    // Back to 9 o'clock, running.
    void Reset();
};

}  // namespace bonko
