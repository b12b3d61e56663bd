// The game object: construction, start and end, and the entry effects of every state.
#include "game/game.h"

#include "archive/load_bmp.h"
#include "archive/resource_archive.h"
#include "audio/shutdown.h"
#include "audio/sound_bank.h"
#include "game/assets.h"
#include "game/random.h"
#include "game/tuning.h"
#include "graphics/presenter.h"
#include "graphics/screen.h"
#include "platform/clock.h"
#include "shell/paths.h"

namespace bonko {

Game::Game() {
    // The clips live in soundBank, outside this object, so constructing a Game must empty the
    // slots itself; no member initialiser reaches them.
    for (auto& slot : soundBank)
        slot.reset();
}

Game::~Game() = default;

SettingsTarget Game::settingsTarget() {
    return SettingsTarget{highScore, showFrameRate, musicEnabled, soundEnabled};
}

const char* CharacterKindName(CharacterKind kind) {
    switch (kind) {
        case CharacterKind::Boss:
            return "Boss";
        case CharacterKind::Coworker:
            return "Coworker";
        case CharacterKind::Hr:
            return "Hr";
        case CharacterKind::Ceo:
            return "Ceo";
    }
    // Reached just by a value outside the four enumerators, such as a number cast to
    // CharacterKind.
    return "?";
}

bool Game::init() {
    // The tick is kept as well as used, because FrontGame hands it to the recorder once init
    // returns.
    seedTick_ = platform::TickCount();
    SeedRandom(seedTick_);
    setState(GameState::LoadingStart);
    return true;
}

// Called after init, this still gives the same random sequence as starting at that tick, since
// entering LoadingStart draws no random numbers.
void Game::seedFrom(uint32_t tick) {
    seedTick_ = tick;
    SeedRandom(tick);
}

// Anything that needs the final state must read it before this call, as FrontGame does with its
// state dump.
bool Game::shutdown() {
    for (int i : {1, 2, 0})
        Release(images[size_t(i)]);
    for (Surface& s : characterImages)
        Release(s);
    Release(images[4]);
    // This may be a second release: CreditsExit has already freed the image if the credits were
    // visited and left.
    Release(images[5]);
    for (Surface& s : minuteImages)
        Release(s);
    for (Surface& s : hourImages)
        Release(s);
    for (size_t i = 1; i < spareImages.size(); ++i)
        Release(spareImages[i]);
    for (size_t i = 0; i < 5; ++i)
        Release(dayImages[i]);
    Release(images[6]);
    Release(images[3]);
    for (Surface& s : uiImages)
        Release(s);
    dirtyRects.clear();
    // The music stops (unheard), the clips are freed once no voice plays from them, the voices close.
    ShutDownAudio(musicPlayer.get(), &voicePool);
    // The audio shutdown above works on the raw pointer, so the player may be destroyed only after
    // it.
    musicPlayer.reset();
    spawnBag.reset();
    return true;
}

void Game::MarkAllDirty() {
    dirtyRects.pushFront(kFullScreenRect);
}

// The caller must have checked that musicPlayer exists. Both volumes are read before the player is
// muted and written back after the stop, so muting leaves no trace in either.
void Game::StopMusicKeepingVolumes() {
    const uint32_t poolVolume = voicePool.GetVolume();
    const uint32_t musicVolume = musicPlayer->GetVolume();
    musicPlayer->SetVolume(0);
    musicPlayer->Stop();
    musicPlayer->SetVolume(musicVolume);
    voicePool.SetVolume(poolVolume);
}

// The effects depend on next, not on the state being left; state keeps its old value until the
// switch is done.
void Game::setState(GameState next) {
    switch (next) {
        case GameState::MainMenu:
            MarkAllDirty();
            stateTimer = 0;
            speedFactor = kStartSpeedFactor;
            overtime = false;
            buttons[instructionsButton].enabled = true;
            // Unlike the pauses below, this ignores musicEnabled, so music that Fired or
            // TimeExpired merely paused is stopped too.
            if (musicPlayer) StopMusicKeepingVolumes();
            buttons[roundMusicButton].enabled = false;
            buttons[backButton].enabled = false;
            for (int b :
                 {startButton, quitButton, menuMusicButton, menuSoundButton, creditsButton, bossButton})
                buttons[size_t(b)].enabled = true;
            break;
        case GameState::BonusIntro:
        case GameState::DayIntro:
            if (next == GameState::BonusIntro) {
                // The week index is capped at 3: level 0 reads entry 0, and every week from the
                // fourth on reads entry 3.
                bonusWavesLeft = BonusWavesByWeek[size_t(std::min(level / kDaysPerWeek, 3))];
                stateTimer = 1000;  // BonusRound counts it down after the last pattern
            }
            for (FloatingSprite& p : popups)
                p.life = -1;
            buttons[roundMusicButton].enabled = true;
            buttons[roundSoundButton].enabled = true;
            voiceClock = 0;
            for (Character& c : characters)
                c.SetState(CharacterState::Hidden);
            // Limited to DayIntro, because zeroing the timer for BonusIntro would wipe the 1000
            // stored above.
            if (next == GameState::DayIntro) stateTimer = 0;
            for (int b : {creditsButton, menuMusicButton, menuSoundButton, quitButton})
                buttons[size_t(b)].enabled = false;
            buttons[backButton].enabled = true;
            break;
        case GameState::Round:
        case GameState::BonusRound:
            if (musicPlayer && musicEnabled) {
                // The player has a volume of its own, so it is matched to the voice pool each time
                // a round starts.
                musicPlayer->SetVolume(voicePool.GetVolume());
                musicPlayer->Play(true);
            }
            for (Character& c : characters)
                c.SetState(CharacterState::Hidden);
            // Advance clears running at the end of a day and a stopped clock ignores time, so
            // without this reset the next day would stand still at 5 o'clock.
            clock.Reset();
            break;
        case GameState::TimeExpired:
        case GameState::Fired:
            speedFactor = kStartSpeedFactor;
            overtime = false;
            if (musicPlayer && musicEnabled) musicPlayer->Pause();
            stateTimer = 0;
            break;
        // speedFactor and overtime are left alone here, unlike after TimeExpired or Fired, so a
        // completed day carries them onward.
        case GameState::DayComplete:
            if (musicPlayer && musicEnabled) musicPlayer->Pause();
            break;
        case GameState::InstructionsLoading:
            stateTimer = 0;
            break;
        case GameState::InstructionsExit:
            stateTimer = 0;
            // The bound is inclusive: nine images, 4 to 12, are freed.
            for (size_t i = 4; i <= 12; ++i)
                Release(uiImages[i]);
            instructionStage = 0;
            break;
        case GameState::CreditsLoading: {
            ResourceArchive art;
            if (art.Open(InstallPath(assets::kArtArchive))) {
                LoadBmpFromArchive(images[5], &art, "credits.bmp", pixelFormat);
                art.Close();
            }
            // An image that failed to load counts as 0 rows high: the scroll is black.
            const int32_t height = images[5].HasPixels() ? images[5].height : 0;
            // The height must be known first, so loading precedes this. An image of 1000 rows
            // gives a buffer of 1640, a missing one 640; CreditsExit restores the normal size.
            ResizeBackBuffer(kScreenWidth, uint32_t(height + 640));
            break;
        }
        case GameState::CreditsExit:
            Release(images[5]);
            ResizeBackBuffer(kScreenWidth, kScreenHeight);
            break;
        case GameState::Instructions:
        case GameState::Loading:
        case GameState::LoadingStart:
        case GameState::Credits:
        case GameState::Unused:
            break;
    }
    state = next;
}

}  // namespace bonko
