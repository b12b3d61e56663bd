// The build's identity, the game files' SHA-256 and the state hash that recordings carry.
#include "game/play_check.h"

#include <sha2.h>

#include <cstdio>

#include "game/assets.h"
#include "game/json.h"
#include "game/state_dump.h"

#ifndef BONKO_VERSION
#error "BONKO_VERSION names the game's version"
#endif
#ifndef BONKO_LOGIC_ID
#error "BONKO_LOGIC_ID names the game logic's sources"
#endif

namespace bonko::play {

const char* GameVersion() {
    return BONKO_VERSION;
}

const char* LogicIdentity() {
    return BONKO_LOGIC_ID;
}

std::string StateHash(const Game& game) {
    // Without the music's state: a replay on another sound device (none, a device that stops the
    // stream) is the same play.
    Json state;
    AddGameState(state, game, false);
    // FNV-1a over the dump's text: the text is already the same on every build (the JSON writer
    // prints numbers the same way everywhere), so the hash is too.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : state.Dump()) {
        hash ^= uint8_t(c);
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string FileSha256(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "missing";
    SHA2_CTX context;
    SHA256Init(&context);
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        SHA256Update(&context, buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return "missing";
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256Final(digest, &context);
    std::string hex;
    for (const uint8_t b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

std::vector<GameFile> GameFiles(const std::string& directory) {
    std::vector<GameFile> files;
    for (const std::string_view name : {assets::kArtArchive, assets::kSoundArchive, assets::kMusicPath}) {
        const std::string path = directory + std::string(name);
        files.push_back({std::string(name), FileSha256(path)});
    }
    return files;
}

}  // namespace bonko::play
