// The game's reaction to the player: every stylus touch, by the state at that moment, against the
// invisible buttons of the screen and, during a day, the nine characters.
#include "game/game.h"
#include "game/random.h"
#include "game/tuning.h"
#include "shell/main_window.h"

namespace bonko {

// Drains the queued stylus presses and turns them into state changes, switches of sound or music,
// or hits on a character. Keys and pads take a longer way: their window messages go to the
// translator, which issues stylus messages of its own, so the tap tests here serve both. The
// methods share the state, score, promotions and hit counters. Pausing stands apart from the taps
// and touches only the music.
FloatingSpriteImages Game::PopupImages() {
    return {&uiImages[16], &uiImages[17]};
}

bool Game::processInput() {
    for (auto* node = inputQueue.first(); node; node = inputQueue.next()) {
        const InputEvent& e = node->event;
        if (e.code != PenDown) continue;  // lifts, the second button and the keys change nothing
        const int16_t x = e.x, y = e.y;
        // The state is read afresh for each event, so a tap that changes it decides how the next
        // tap in the same queue is judged.
        switch (state) {
            case GameState::MainMenu:
                TapMainMenu(x, y);
                break;
            case GameState::DayIntro:
            case GameState::BonusIntro:
                if (!TapBack(x, y))
                    setState(state == GameState::DayIntro ? GameState::Round : GameState::BonusRound);
                break;
            case GameState::Round:
            case GameState::BonusRound:
                if (TapBack(x, y)) break;
                if (buttons[roundMusicButton].Hit(x, y)) {
                    // The translator lists only enabled buttons, so this keeps the button within
                    // reach of the focus ring.
                    buttons[roundMusicButton].enabled = true;
                    musicEnabled = !musicEnabled;
                    if (musicPlayer) {
                        if (musicEnabled)
                            musicPlayer->Play(true);
                        else
                            musicPlayer->Pause();
                    }
                }
                if (buttons[roundSoundButton].Hit(x, y)) {
                    buttons[roundSoundButton].enabled = true;
                    soundEnabled = !soundEnabled;
                }
                // Reached even when one of the two switches above was hit; only the back button
                // ends the tap early.
                HitCharacters(x, y);
                break;
            case GameState::TimeExpired:
            case GameState::Fired:
                if (TapBack(x, y)) break;
                // Until the delay has passed, a tap outside the back button is dropped, so frantic
                // tapping at the day's end can't restart the game at once.
                if (stateTimer >= kGameOverTapDelayMs) {
                    promotionsAwarded = 0;
                    score = 0;
                    promotions = 0;
                    StartDay(0);
                    setState(GameState::DayIntro);
                }
                break;
            case GameState::Instructions:
                setState(GameState::InstructionsExit);
                MarkAllDirty();
                break;
            case GameState::Credits:
                setState(GameState::CreditsExit);
                break;
            default:
                break;  // the loading, exit and fast-forward states take no taps
        }
    }
    inputQueue.clear();
    return true;
}

bool Game::translateInput(uint32_t message, uintptr_t first, intptr_t second) {
    return translator.Translate(*this, message, first, second);
}

bool Game::overlayShown() {
    // More than a query: the translator also forgets its old focus here when the state has
    // changed.
    return translator.RingShown(*this);
}

void Game::drawOverlay(Surface& backBuffer) {
    translator.DrawRing(*this, backBuffer);
}

void Game::setPaused(bool paused) {
    if (!musicPlayer) return;
    // The flag is set only when this call stopped the music. A player that was already paused
    // stays paused when the game resumes.
    if (paused && musicPlayer->playing.load() && !musicPlayer->paused) {
        musicPlayer->Pause();
        musicHeldByPause = true;
    } else if (!paused && musicHeldByPause) {
        musicHeldByPause = false;
        if (musicPlayer->paused) musicPlayer->Play(true);
    }
}

// The back button of the day screens: to the main menu, all of it repainted.
bool Game::TapBack(int16_t x, int16_t y) {
    if (!buttons[backButton].Hit(x, y)) return false;
    setState(GameState::MainMenu);
    MarkAllDirty();
    return true;
}

// The menu's tap areas overlap; they are tested in this order, and some of them end the tap.
void Game::TapMainMenu(int16_t x, int16_t y) {
    // No return here, so the tap goes on to the later tests. By the layout, instructions cover y
    // 240 to 255 and start covers y 226 to 240: a tap at (40, 240) hits both, and start's DayIntro
    // is set last.
    if (buttons[instructionsButton].Hit(x, y)) {
        setState(GameState::InstructionsLoading);
        MarkAllDirty();
    }
    if (buttons[quitButton].Hit(x, y)) {
        RequestQuit();
        return;
    }
    if (buttons[menuMusicButton].Hit(x, y)) {
        musicEnabled = !musicEnabled;
        buttons[menuMusicButton].enabled = true;
        MarkAllDirty();
        return;
    }
    if (buttons[menuSoundButton].Hit(x, y)) {
        soundEnabled = !soundEnabled;
        buttons[menuSoundButton].enabled = true;
        MarkAllDirty();
        return;
    }
    if (buttons[startButton].Hit(x, y)) {
        MarkAllDirty();
        setState(GameState::DayIntro);
        StartDay(0);
        score = 0;
        promotions = 0;
        promotionsAwarded = 0;
        return;
    }
    if (buttons[creditsButton].Hit(x, y)) {
        setState(GameState::CreditsLoading);
        MarkAllDirty();
    }
    // The translator's menu items leave this button out, so the focus never rests on it; only a
    // direct tap gets here.
    buttons[bossButton].enabled = true;
    if (buttons[bossButton].Hit(x, y) && stateTimer > 3000) {
        highScore = 0;
        const int roll = Rand();  // drawn even when sound effects are off
        // Picks one of three consecutive sound slots: a roll of 7 gives Ouch1 + 1.
        PlaySound(assets::SoundSlot(assets::Ouch1 + roll % 3));
    }
}

void Game::HitCharacters(int16_t x, int16_t y) {
    const bool doubled = doubleTimer > 0;
    for (size_t slot = 0; slot < characters.size(); ++slot) {
        Character& c = characters[slot];
        if (!c.HitTest(x, y, meter, score, hrTaps, doubled, state)) continue;
        const int16_t top = int16_t(c.y + c.offset);
        // Packs x into the low half and the top into the high half: (96, 106) becomes 0x006A0060.
        // Without the uint16_t casts a negative x would spread its sign bits over the top.
        popups[slot].Start(uint32_t(uint16_t(c.x)) | uint32_t(uint16_t(top)) << 16, doubleTimer > 0,
                           PopupImages());
        // The marker is compared before the count, so it is never taken for a run of hits.
        if (hrTaps == CeoHitMarker) {
            if (state == GameState::Round) {
                promotions = int16_t(promotions - 1);
                // With one promotion left the player drops to 0 and plays on; with none the count
                // becomes -1 and the game is over.
                if (promotions < 0) {
                    setState(GameState::Fired);
                    PlaySound(assets::YourFired);
                } else {
                    PlaySound(assets::Demotion);
                }
            } else {
                PlaySound(assets::CeoOw);
                score += doubleTimer > 0 ? 800 : 400;
            }
            hrTaps = 0;
        } else if (hrTaps >= 3) {
            // HitTest was given the timer's state from before, so doubling starts with the next
            // hit. This branch also skips the meter test below for this tap.
            doubleTimer = kDoublePointsMs;
            hrTaps = 0;
        } else if (meter >= kMeterFull && state == GameState::Round) {
            setState(GameState::DayComplete);
        }
        if (score > highScore) highScore = score;
        CheckPromotions();
        break;  // one tap hits one character, the lowest slot winning
    }
}

}  // namespace bonko
