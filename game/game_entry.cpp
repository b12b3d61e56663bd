// The game's side of the entry sequence.
#include "game/game_entry.h"

#include <new>

#include "game/assets.h"
#include "game/game.h"

namespace bonko {
namespace {

GameOptions chosen;

Application* CreateGame() {
    Game* game = new (std::nothrow) Game;
    if (game) game->frameRateRequested = chosen.showFrameRate;
    return game;
}

SettingsTarget GameSettings(Application& app) {
    return static_cast<Game&>(app).settingsTarget();
}

}  // namespace

EntryServices GameEntryServices(const GameOptions& options) {
    chosen = options;
    EntryServices services;
    services.createApp = CreateGame;
    services.settingsOf = GameSettings;
    // Beside the archives the executable is the game's, whatever it has been renamed to.
    services.installSearch.gameFiles = {std::string(assets::kArtArchive), std::string(assets::kSoundArchive)};
    return services;
}

const Game* RunningGame() {
    return dynamic_cast<const Game*>(theApp);
}

}  // namespace bonko
