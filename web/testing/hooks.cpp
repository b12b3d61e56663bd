// The browser tests' and the benchmark's hooks into the page's program, linked only into the test
// site's program (build-web/site-test/), never into the player's.
#include <memory>
#include <string>

#include <emscripten/emscripten.h>

#include "bench/typical_round.h"
#include "game/game.h"
#include "game/game_entry.h"
#include "game/json.h"
#include "game/process.h"
#include "game/state_dump.h"
#include "game/tap_points.h"
#include "graphics/presenter.h"
#include "platform/clock.h"
#include "shell/application.h"

// The game's state as bonko-sim's print and --dump-state write it, with the tick, as one JSON
// line ("{}" when there is no game). The text lasts until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bonko_web_state() {
    using namespace bonko;
    static std::string text;
    const Game* game = RunningGame();
    if (!game) return "{}";
    Json state;
    state.Add("tick", int64_t(platform::TickCount()));
    AddGameState(state, *game);
    text = state.Dump();
    return text.c_str();
}

// Where a tap would hit a character of `kind` (CharacterKind's value) now, as bonko-sim's taps
// choose it: x | y << 16, or -1.
extern "C" EMSCRIPTEN_KEEPALIVE int bonko_web_tap_for(int kind) {
    using namespace bonko;
    const Game* game = RunningGame();
    if (!game || kind < 0 || kind > 3) return -1;
    const auto at = TapForKind(*game, CharacterKind(kind));
    if (!at) return -1;
    return int(uint32_t(uint16_t(at->x)) | uint32_t(uint16_t(at->y)) << 16);
}

// The benchmark's frame: plays `frames` frames of the native frame benchmark's typical round
// (set up on the game in its main menu at the first call) as that benchmark plays them, with the
// page's present and end of frame, and answers the milliseconds they took; -1 without a loaded game.
extern "C" EMSCRIPTEN_KEEPALIVE double bonko_web_bench_frames(int frames) {
    using namespace bonko;
    static std::unique_ptr<bench::TypicalRound> round;
    // The round is set up from the menu, where every picture has been loaded.
    Game* game = dynamic_cast<Game*>(theApp);
    if (!game || (!round && game->state != GameState::MainMenu)) return -1;
    auto play = [](Game& g) {
        g.update(bench::kTypicalFrameMs, float(bench::kTypicalFrameMs) * 0.001f);
        Presenter(RenderHook{
            [](void* g, Surface& backBuffer) { return static_cast<Game*>(g)->render(backBuffer); }, &g});
    };
    if (!round) round = std::make_unique<bench::TypicalRound>(*game, play);
    const double start = emscripten_get_now();
    for (int i = 0; i < frames; ++i)
        round->Step();
    const double ms = emscripten_get_now() - start;
    return round->StillTypical() ? ms : -1;
}
