// The typical round a frame is timed in, shared by the native frame benchmark and the page's
// benchmark hook, so that the two time the same frames: week 3's Monday (every kind but the CEO
// taken), the switches off (no audio work, and the two off marks drawn), nine characters at
// staggered heights. Each front end plays a frame its own way (update, render and its present).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "game/process.h"

namespace bonko::bench {

// The game time of one timed frame.
constexpr int32_t kTypicalFrameMs = 20;

class TypicalRound {
  public:
    using PlayFrame = void (*)(Game&);

    TypicalRound(Game& game, PlayFrame play) : game_(game), play_(play) {
        musicEnabled = soundEnabled = false;
        game.StartDay(10);
        game.setState(GameState::DayIntro);
        game.setState(GameState::Round);
        game.score = 123450;
        game.highScore = 234560;
        for (size_t i = 0; i < game.characters.size(); ++i) {
            Character& c = game.characters[i];
            c.SetKind(kKinds[i % kKinds.size()]);
            c.SetState(CharacterState::Rising);
            c.progress = 0.12f * float(i);
        }
        game.MarkAllDirty();
        play_(game);
    }

    // What keeps the round typical, frame after frame: every sixteenth frame taps a character (never
    // the CEO, whom a spawn may bring), the clock, the meter and the score are kept from ending
    // the day or outgrowing the digits, and a slot that emptied rises again at once.
    void Step() {
        Game& g = game_;
        ++frame_;
        if (frame_ % 16 == 0) {
            const Character& c = g.characters[size_t(frame_ / 16 % 9)];
            if (c.state != CharacterState::Hidden && c.kind != CharacterKind::Ceo && c.offset < SlotSize - 10)
                g.queueInput(PenDown, 0, int16_t(c.x + SlotSize / 2), int16_t(c.y + SlotSize - 5));
        }
        if (g.clock.elapsed > 28000) g.clock.elapsed = 4000;
        if (g.meter > 44) g.meter = 20;
        if (g.score > 900000) g.score = 123450;
        play_(g);
        for (Character& c : g.characters)
            if (c.state == CharacterState::Hidden) {
                c.SetKind(kKinds[size_t(frame_) % kKinds.size()]);
                c.SetState(CharacterState::Rising);
            }
    }

    bool StillTypical() const {
        int moving = 0;
        for (const Character& c : game_.characters)
            moving += c.state != CharacterState::Hidden;
        return game_.state == GameState::Round && moving == 9;
    }

  private:
    // The day's mix without its CEO: ten bosses, three coworkers and two HR in fifteen.
    static constexpr std::array<CharacterKind, 15> kKinds = {
        CharacterKind::Boss, CharacterKind::Boss,     CharacterKind::Coworker, CharacterKind::Boss,
        CharacterKind::Boss, CharacterKind::Hr,       CharacterKind::Boss,     CharacterKind::Coworker,
        CharacterKind::Boss, CharacterKind::Boss,     CharacterKind::Hr,       CharacterKind::Boss,
        CharacterKind::Boss, CharacterKind::Coworker, CharacterKind::Boss};
    Game& game_;
    PlayFrame play_;
    int frame_ = 0;
};

}  // namespace bonko::bench
