// Helpers of the game tests: clips in every sound-bank slot that tell which effects played, in
// order, and a game placed as the loading sequence places it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sound_bank.h"
#include "game/game.h"
#include "game/random.h"
#include "platform/headless/headless.h"
#include "shell/paths.h"
#include "tests/support/fresh_process.h"
#include "tests/support/scratch.h"

namespace bonko::test {

// Every slot holds a short silent clip of its own, on an open voice pool; PlayedSlots() lists the
// slots played since the last call, in the order they were started.
class RecordingSoundBank {
  public:
    RecordingSoundBank() {
        voicePool.Open(32, 1, 16, 22050);
        for (size_t slot = 0; slot < soundBank.size(); ++slot) {
            auto clip = std::make_unique<SoundClip>();
            clip->ownedSamples.reset(static_cast<uint8_t*>(std::calloc(64, 1)));
            clip->samples = clip->ownedSamples.get();
            clip->length = 64;
            clip->format = platform::PcmFormat(1, 16, 22050);
            clip->loaded = true;
            soundBank[slot] = std::move(clip);
        }
        headless::ClearAudioLog();
    }
    ~RecordingSoundBank() {
        ReleaseSoundBank(&voicePool);
        voicePool.CloseAll();
    }

    std::vector<int> PlayedSlots() {
        std::vector<int> played;
        for (const headless::AudioEvent& e : headless::AudioLog()) {
            if (e.kind != headless::AudioEventKind::Write) continue;
            for (size_t slot = 0; slot < soundBank.size(); ++slot)
                if (soundBank[slot] && e.header->data == soundBank[slot]->samples)
                    played.push_back(int(slot));
        }
        headless::ClearAudioLog();
        // Let the blocks finish so every voice is free again.
        headless::RenderAudio(50);
        return played;
    }
};

// A game in its main menu, placed as the loading sequence's step 4 places it, with no files to load
// (every picture empty, every clip slot empty), on the headless backend.
class GameTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        installDir = empty.path();
        game = std::make_unique<Game>();
        game->RunLoadingStep(4);
        game->setState(GameState::MainMenu);  // where every game starts
        game->dirtyRects.clear();
    }
    void TearDown() override {
        game->shutdown();
        game.reset();
        FreshProcessTest::TearDown();
    }

    void Tap(int16_t x, int16_t y) {
        game->queueInput(PenDown, 0, x, y);
        game->queueInput(PenUp, 0, x, y);
    }
    void Frame(int32_t ms) { game->update(ms, float(ms) * 0.001f); }
    // Enters `state` the way the game does, after starting day `level`.
    void StartAt(int level, GameState state) {
        game->StartDay(level);
        game->setState(state);
    }
    // Puts a character of `kind` fully up in `slot`.
    Character& Raise(size_t slot, CharacterKind kind) {
        Character& c = game->characters[slot];
        c.SetKind(kind);
        c.SetState(CharacterState::Rising);
        c.state = CharacterState::Up;
        c.offset = 0;
        return c;
    }
    // A point inside the visible part of `slot`.
    static std::pair<int16_t, int16_t> Inside(const Character& c) {
        return {int16_t(c.x + 35), int16_t(c.y + 60)};
    }

    ScratchDir empty;
    std::unique_ptr<Game> game;
};

// The values the game's generator gives after `seed`, so a test can say which draw decides what
// without copying numbers out of the generator.
inline std::vector<int> RandSequence(unsigned seed, int count) {
    SeedRandom(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Rand());
    SeedRandom(seed);
    return values;
}

}  // namespace bonko::test
