// The rules of play: each frame by state, the working day, the bonus round, the fast-forward of a
// won day, the start of a day, spawning and promotions.
#include <algorithm>
#include <new>

#include "game/game.h"
#include "game/random.h"
#include "game/tuning.h"

namespace bonko {
namespace {

// Subtraction that stops at the 16-bit limit instead of wrapping: after a frame of several
// seconds (a machine waking from sleep) a wrapped value would mean half a minute of double points.
int16_t SubtractSaturated(int16_t value, int32_t ms) {
    return int16_t(std::clamp<int64_t>(int64_t(value) - ms, INT16_MIN, INT16_MAX));
}

// The fast clock's advance, held to what 16 bits carry: a long frame would otherwise wrap to a
// negative advance and run the clock backwards.
int32_t FastClockAdvance(int32_t ms) {
    return int32_t(std::clamp<int64_t>(int64_t(ms) * 8, 0, INT16_MAX));
}

}  // namespace

bool Game::update(int32_t ms, float seconds) {
    processInput();
    frameMillis += ms;
    switch (state) {
        case GameState::MainMenu:
            // A cycle of a little over 9 s drives the boss's speech bubbles.
            if (stateTimer <= 9000)
                stateTimer += ms;
            else
                stateTimer = 0;
            break;
        case GameState::DayIntro:
        case GameState::Credits:
            stateTimer += ms;
            break;
        case GameState::Round:
            DayFrame(ms, seconds);
            break;
        case GameState::BonusRound:
            BonusCheck(ms);
            DayFrame(ms, seconds);
            break;
        case GameState::TimeExpired:
        case GameState::Fired:
            if (stateTimer < kGameOverTapDelayMs) stateTimer += ms;
            break;
        case GameState::DayComplete:
            FastForward(ms);
            break;
        case GameState::Instructions:
            if (stateTimer < 10000) stateTimer += ms;
            break;
        default:
            break;
    }
    return true;
}

void Game::DayFrame(int32_t ms, float seconds) {
    if (doubleTimer > 0) doubleTimer = SubtractSaturated(doubleTimer, ms);
    if (state == GameState::Round && !clock.Advance(ms).advanced) setState(GameState::TimeExpired);

    const float speed = SpeedByLevel[size_t(level)] * speedFactor;
    const int32_t scaledMs = int32_t(speed * float(ms));
    const float scaledSeconds = speed * seconds;
    spawnClock += scaledMs;
    if (state == GameState::Round) {
        while (spawnClock >= spawnInterval) {
            spawnClock -= spawnInterval;
            const int slot = PickHiddenSlot();
            if (slot == -1 || spawnBagSize <= 0) continue;  // every slot taken: this spawn is lost
            const auto kind = CharacterKind(spawnBag[size_t(Rand() % spawnBagSize)]);
            characters[size_t(slot)].SetKind(kind);
            characters[size_t(slot)].SetState(CharacterState::Rising);
        }
    }
    voiceClock += scaledMs;
    for (size_t i = 0; i < characters.size(); ++i) {
        characters[i].Update(scaledSeconds, voiceClock);
        popups[i].Update(scaledMs);
    }
}

bool Game::BonusCheck(int32_t ms) {
    for (const Character& c : characters)
        if (c.state != CharacterState::Hidden) return false;
    bonusWavesLeft = int16_t(bonusWavesLeft - 1);
    if (bonusWavesLeft >= 0) {
        const auto& pattern = BonusPatterns[size_t(Rand() % 5)];
        const auto kind = CharacterKind(Rand() % 4);
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (!pattern[i]) continue;
            characters[i].SetKind(kind);
            characters[i].SetState(CharacterState::Rising);
        }
        return true;
    }
    // The last pattern has gone: the screen stays empty for the rest of the state's second.
    stateTimer -= ms;
    if (stateTimer < 0) {
        PlaySound(assets::BackToWorkYou);
        if (musicPlayer && musicEnabled) musicPlayer->Pause();
        StartDay(level + 1);
        setState(GameState::DayIntro);
    }
    return false;
}

void Game::FastForward(int32_t ms) {
    const GameClock::Step step = clock.Advance(FastClockAdvance(ms));
    if (!step.advanced) {
        if (level % kDaysPerWeek == kDaysPerWeek - 1) {
            setState(GameState::BonusIntro);
            MarkAllDirty();
        } else {
            setState(GameState::DayIntro);
            StartDay(level + 1);
        }
    }
    if (step.quarterChanged) {
        PlaySound(assets::Tick);
        score += 50;
        CheckPromotions();
        if (score > highScore) highScore = score;
    }
}

void Game::StartDay(int n) {
    spawnClock = 0;
    spawnInterval = kSpawnInterval;
    doubleTimer = 0;
    level = int8_t(n);
    hrTaps = 0;
    if (n >= kLevels) {
        level = kOvertimeLevel;
        overtime = true;
    }
    if (overtime) speedFactor += kOvertimeSpeedStep;
    const auto l = size_t(level);
    meter = int16_t(kMeterFull - QuotaByLevel[l]);

    spawnBag.reset();
    spawnBagSize =
        int16_t(BossCountByLevel[l] + CoworkerCountByLevel[l] + HrCountByLevel[l] + CeoCountByLevel[l]);
    spawnBag.reset(new (std::nothrow) int32_t[size_t(spawnBagSize)]);
    if (!spawnBag) {
        spawnBagSize = 0;
        return;
    }
    int16_t at = 0;
    auto fill = [&](CharacterKind kind, int16_t count) {
        for (int16_t i = 0; i < count; ++i)
            spawnBag[size_t(at++)] = int32_t(kind);
    };
    fill(CharacterKind::Boss, BossCountByLevel[l]);
    fill(CharacterKind::Coworker, CoworkerCountByLevel[l]);
    fill(CharacterKind::Hr, HrCountByLevel[l]);
    fill(CharacterKind::Ceo, int16_t(spawnBagSize - at));
}

int Game::PickHiddenSlot() {
    int hidden[9];
    int count = 0;
    for (size_t i = 0; i < characters.size(); ++i)
        if (characters[i].state == CharacterState::Hidden) hidden[count++] = int(i);
    if (count == 0) return -1;
    return hidden[Rand() % count];
}

void Game::CheckPromotions() {
    for (size_t i = 0; i < PromotionThresholds.size(); ++i) {
        if (score > PromotionThresholds[i] && promotionsAwarded < int16_t(i + 1)) {
            PlaySound(assets::Promotion);
            promotions = int16_t(promotions + 1);
            promotionsAwarded = int16_t(promotionsAwarded + 1);
        }
    }
}

}  // namespace bonko
