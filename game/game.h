// The game: the one application object. It owns every image, sprite, character, button and
// counter, and runs the state machine that decides what update, render and processInput do.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "audio/wave_player.h"
#include "game/button.h"
#include "game/character.h"
#include "game/game_clock.h"
#include "game/input_translator.h"
#include "game/process.h"
#include "game/states.h"
#include "graphics/sprite.h"
#include "graphics/surface.h"
#include "shell/application.h"
#include "shell/settings.h"

namespace bonko {

// Indices of Game::buttons.
enum ButtonIndex : int {
    startButton = 0,
    menuMusicButton = 1,
    menuSoundButton = 2,
    backButton = 3,
    quitButton = 4,
    roundSoundButton = 5,
    roundMusicButton = 6,
    instructionsButton = 7,
    creditsButton = 8,
    bossButton = 9,
};
inline constexpr int kButtonCount = 10;
// Each button's name as the state dumps write it, in the order of ButtonIndex.
inline constexpr std::array<const char*, kButtonCount> kButtonNames = {
    "startButton",      "menuMusicButton",  "menuSoundButton",    "backButton",    "quitButton",
    "roundSoundButton", "roundMusicButton", "instructionsButton", "creditsButton", "bossButton"};

// Each character kind's name as the state dumps write it ("Boss"); scripts write it in lower case.
const char* CharacterKindName(CharacterKind kind);

class Game : public Application {
  public:
    Game();
    ~Game() override;

    // Seeds the random generator with the tick count and enters LoadingStart.
    bool init() override;
    // The tick count init seeded the generator with: a recording's start tick.
    uint32_t seedTick() const { return seedTick_; }
    // Seeds the generator with `tick` instead, as init would have at that tick (a replay's start).
    void seedFrom(uint32_t tick);
    // Releases every image, the music player, the spawn bag and the clips.
    bool shutdown() override;
    bool update(int32_t elapsedMs, float elapsedSeconds) override;
    bool render(Surface& backBuffer) override;
    bool processInput() override;
    // Keys, focus moves and pads become taps (game/input_translator.h); the focus ring is the overlay.
    bool translateInput(uint32_t message, uintptr_t first, intptr_t second) override;
    bool overlayShown() override;
    void drawOverlay(Surface& backBuffer) override;
    // The music holds still while the frame pump is paused.
    void setPaused(bool paused) override;

    // The entry effects of `next`, then the state is stored (also when it is the current one).
    void setState(GameState next);
    // The next frame repaints the whole screen.
    void MarkAllDirty();
    // A menu or day screen drawn from scratch into `target`, as the frame after MarkAllDirty would
    // draw it, with the rectangles that frame would record in `recorded`; the game itself is left
    // as it is. False, with nothing drawn, on the screens not drawn incrementally.
    bool RenderFromScratch(Surface& target, RectList& recorded) const;

    // Sets up day `n` (0 for a new game); 20 and beyond continue in overtime.
    void StartDay(int n);
    // A hidden slot chosen at random, or -1 when every slot is taken.
    int PickHiddenSlot();
    // Pays a promotion for every score threshold passed and not yet paid.
    void CheckPromotions();

    // The loading sequence, one step per frame of the Loading state.
    bool RunLoadingStep(int step);
    bool LoadArtGroup(int group);
    bool LoadSoundGroup(int group);
    bool LoadInstructionArt();
    void DrawLoadingProgress(Surface& target);

    // What the stored settings read and write of this object and the switches.
    SettingsTarget settingsTarget();

    // Members, in the order of the original record.
    std::array<Surface, 7> images;  // office, menu, (unused), caption, meter, credits, double banner
    std::array<Surface, 4> minuteImages;
    std::array<Surface, 9> hourImages;
    std::array<Surface, 5> spareImages;
    std::array<Surface, 20> dayImages;
    std::unique_ptr<WavePlayer> musicPlayer;
    std::array<Sprite, 20> daySprites;
    std::array<Sprite, 23> uiSprites;
    Sprite superSprite;
    std::array<FloatingSprite, 9> popups;
    DigitStrip digits;
    std::array<Character, 9> characters;
    GameClock clock;
    int16_t doubleTimer = 0;
    bool overtime = false;
    std::array<Button, kButtonCount> buttons;
    int16_t meter = 0;
    int32_t score = 0;
    int16_t promotions = 0;
    int16_t bonusWavesLeft = 0;
    int16_t promotionsAwarded = 0;
    int32_t highScore = 0;
    int16_t hrTaps = 0;
    int8_t level = 0;
    std::unique_ptr<int32_t[]> spawnBag;
    int16_t spawnBagSize = 0;
    int32_t spawnClock = 0;
    int32_t spawnInterval = 0;
    int32_t voiceClock = 0;
    float speedFactor = 0.0f;
    int32_t stateTimer = 0;
    GameState state = GameState::MainMenu;
    std::array<char, 10> frameRateText{};
    bool showFrameRate = false;
    int32_t frameCount = 0, frameMillis = 0, frameRate = 0;
    int32_t loadingStep = 0;
    int32_t instructionStage = 0;

    // Not of the original: the frame-rate display asked for on the command line, which the
    // loading sequence's reset of showFrameRate leaves on.
    bool frameRateRequested = false;
    // Not of the original either: the input beyond the stylus, and the music a pause holds.
    InputTranslator translator;
    bool musicHeldByPause = false;

  private:
    void StopMusicKeepingVolumes();
    void DayFrame(int32_t ms, float seconds);
    bool BonusCheck(int32_t ms);
    void FastForward(int32_t ms);
    void HitCharacters(int16_t x, int16_t y);
    void TapMainMenu(int16_t x, int16_t y);
    bool TapBack(int16_t x, int16_t y);
    void NewGame();
    FloatingSpriteImages PopupImages();

    void RenderInstructions(Surface& target);
    void RenderCredits(Surface& target);
    // Counts the frame for the frame-rate display and draws it.
    void DrawFrameRate(Surface& target);

    uint32_t seedTick_ = 0;
};

}  // namespace bonko
