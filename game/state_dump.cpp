// The game's state as the dumps write it, shared by bonko-sim's print and the desktop game's
// --dump-state, so that a recorded play and its replay can be compared field by field.
#include "game/state_dump.h"

#include <cstdio>
#include <fstream>

namespace bonko {
namespace {

// Paused is tested before playing, so a paused player reads "paused" whatever its `playing` flag
// holds.
const char* MusicState(const Game& game) {
    if (!game.musicPlayer) return "stopped";
    if (game.musicPlayer->paused) return "paused";
    return game.musicPlayer->playing.load() ? "playing" : "stopped";
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a state is added.
const char* MotionName(CharacterState state) {
    switch (state) {
        case CharacterState::Hidden:
            return "Hidden";
        case CharacterState::Rising:
            return "Rising";
        case CharacterState::Up:
            return "Up";
        case CharacterState::Sinking:
            return "Sinking";
    }
    return "?";
}

}  // namespace

// The order of the Add calls is the order of the dump, and the names are what two dumps are
// compared by, so renaming or moving one changes the format. The casts hand Json an int or int64_t
// whatever the field's own width.
void AddGameState(Json& out, const Game& g, bool withMusic) {
    out.Add("state", GameStateName(g.state));
    out.Add("level", int(g.level));
    out.Add("score", int64_t(g.score));
    out.Add("highScore", int64_t(g.highScore));
    out.Add("meter", int(g.meter));
    out.Add("promotions", int(g.promotions));
    out.Add("promotionsAwarded", int(g.promotionsAwarded));
    out.Add("hrTaps", int(g.hrTaps));
    out.Add("doubleTimer", int(g.doubleTimer));
    out.Add("bonusWavesLeft", int(g.bonusWavesLeft));
    out.Add("speedFactor", g.speedFactor);
    out.Add("overtime", g.overtime);
    out.Add("stateTimer", int64_t(g.stateTimer));
    out.Add("loadingStep", int64_t(g.loadingStep));
    // These two are globals, not members of `g`: they show the current settings whichever game is
    // dumped.
    out.Add("musicEnabled", musicEnabled);
    out.Add("soundEnabled", soundEnabled);
    if (withMusic) out.Add("music", MusicState(g));
    Json clock;
    clock.Add("hour", int(g.clock.hour));
    clock.Add("quarter", int(g.clock.quarter));
    clock.Add("running", g.clock.running);
    out.Add("clock", std::move(clock));
    // Hidden characters are written too, so an entry's position in the array is its slot number.
    Json::Array characters;
    for (const Character& c : g.characters) {
        Json one;
        one.Add("kind", CharacterKindName(c.kind));
        one.Add("state", MotionName(c.state));
        one.Add("offset", int(c.offset));
        one.Add("wasHit", c.wasHit);
        characters.push_back(std::move(one));
    }
    out.Add("characters", std::move(characters));
    Json::Array popups;
    for (const FloatingSprite& p : g.popups)
        popups.emplace_back(int64_t(p.life));
    out.Add("popups", std::move(popups));
    Json::Array buttons;
    // `kButtonNames` and `g.buttons` share one index and must stay in the same order.
    for (int b = 0; b < kButtonCount; ++b) {
        Json one;
        one.Add("name", kButtonNames[b]);
        one.Add("enabled", g.buttons[size_t(b)].enabled);
        buttons.push_back(std::move(one));
    }
    out.Add("buttons", std::move(buttons));
}

bool WriteGameState(const Game& game, const std::string& path) {
    Json state;
    AddGameState(state, game);
    std::ofstream out(path, std::ios::trunc);
    out << state.Dump() << '\n';
    // Buffered output may fail only when it is flushed, so the stream is closed before it is
    // tested. A failed open or write also leaves the stream failed, so the one test below covers
    // all three.
    out.close();
    if (out) return true;
    std::fprintf(stderr, "bonko: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace bonko
