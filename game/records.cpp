// The shared records: state names, the process-wide art and switches, buttons and the clock.
#include "game/records.h"

#include <algorithm>

#include "audio/sound_bank.h"

namespace bonko {

// Holds the state the game's parts share and the small rules that work on it. State names come
// from a table indexed by the state's number, which serves lookups in both directions. A tap area
// uses itself up when hit, and the day's clock turns added milliseconds into the hour and quarter
// that pick its pictures, until it stops itself at the end of the day.
std::array<Surface, 8> characterImages;
std::array<Surface, 23> uiImages;
bool musicEnabled = true;
bool soundEnabled = true;
VoicePool voicePool;

namespace {

// The order must follow GameState's numbers, as the position is the state.
constexpr std::array<std::string_view, kGameStateCount> kStateNames = {
    "MainMenu",     "DayIntro",         "Round",   "BonusRound",   "State4",
    "BonusIntro",   "TimeExpired",      "Fired",   "DayComplete",  "InstructionsLoading",
    "Instructions", "InstructionsExit", "Loading", "LoadingStart", "CreditsLoading",
    "Credits",      "CreditsExit",
};

}  // namespace

std::string_view GameStateName(GameState state) {
    // A negative state becomes a huge index, so it too gets the empty name.
    const auto index = size_t(state);
    return index < kStateNames.size() ? kStateNames[index] : std::string_view{};
}

bool IsDayScreen(GameState state) {
    switch (state) {
        case GameState::DayIntro:
        case GameState::Round:
        case GameState::BonusRound:
        case GameState::BonusIntro:
        case GameState::TimeExpired:
        case GameState::Fired:
        case GameState::DayComplete:
            return true;
        default:
            return false;
    }
}

std::optional<GameState> GameStateFromName(std::string_view name) {
    for (size_t i = 0; i < kStateNames.size(); ++i)
        if (kStateNames[i] == name) return GameState(i);
    return std::nullopt;
}

void PlaySound(assets::SoundSlot slot) {
    if (!soundEnabled) return;
    if (SoundClip* clip = soundBank[size_t(slot)].get()) clip->PlayEffect(&voicePool, false);
}

bool Button::Hit(int16_t tapX, int16_t tapY) {
    if (!enabled) return false;
    const int32_t dx = tapX - x, dy = tapY - y;
    if (dx < left || dx > right || dy < top || dy > bottom) return false;
    // One hit per enabling: a second tap misses until the button is enabled again.
    enabled = false;
    return true;
}

GameClock::Step GameClock::Advance(int32_t ms) {
    if (!running) return {};
    const int8_t oldQuarter = quarter;
    elapsed += ms;
    // At 5500 ms the quarter is 5 % 4 = 1 and the hour 5500 / 4000 = 1: a quarter past ten.
    quarter = int8_t((elapsed / 1000) % 4);
    hour = int8_t(elapsed / 4000);
    // From 32000 ms on the clock rests at exactly 5 o'clock, and further calls return an empty
    // Step.
    if (hour >= 8) {
        hour = 8;
        quarter = 0;
        running = false;
    }
    return {true, quarter != oldQuarter};
}

ScreenRect GameClock::Draw(Surface* target) {
    // A clock driven backwards (it never is) must still pick faces that exist.
    const size_t h = size_t(std::clamp<int>(hour, 0, 8)), q = size_t(std::clamp<int>(quarter, 0, 3));
    hourImages[h].Draw(target, nullptr);
    ScreenRect rect;
    quarterImages[q].Draw(target, &rect);
    return rect;
}

void GameClock::Reset() {
    elapsed = 0;
    hour = 0;
    quarter = 0;
    // Needed after a full day, since Advance ignores a stopped clock.
    running = true;
}

}  // namespace bonko
