// bonko-asset: looks at and converts the game's asset files the way the game itself reads them.
#include <cstdio>
#include <span>
#include <string_view>

#include "tools/asset/command.h"

namespace bonko::tool {

// Picks the subcommand named by the first argument out of kCommands and passes it the remaining
// arguments; its return value becomes the exit status. The same table supplies the usage text, so
// a new command needs a declaration here and a row there.
int RunList(std::span<char* const> args);
int RunExtract(std::span<char* const> args);
int RunDecode(std::span<char* const> args);  // decode.cpp
int RunCheck(std::span<char* const> args);   // check.cpp
int DecodeOggCommand(std::span<char* const> args);

namespace {

constexpr Command kCommands[] = {
    {"help", "", nullptr},
    {"list", "ARCHIVE", RunList},
    {"extract", "ARCHIVE NAME OUT", RunExtract},
    {"decode", "IN.bmp OUT.ppm [--format rgb888|rgb565|rgb555|rgb444]", RunDecode},
    {"check", "GAMEDIR", RunCheck},
    {"decode-ogg", "IN.ogg OUT.raw", &DecodeOggCommand},
};

// The stream decides the status: 0 on stdout, for help that was asked for, 2 on stderr, for a
// command line that was wrong.
int Usage(FILE* out) {
    std::fprintf(out, "usage: bonko-asset COMMAND ARGS...\n");
    for (const Command& c : kCommands)
        std::fprintf(out, "  bonko-asset %.*s %.*s\n", int(c.name.size()), c.name.data(), int(c.usage.size()),
                     c.usage.data());
    return out == stdout ? 0 : 2;
}

}  // namespace

int UsageError(std::string_view command) {
    for (const Command& c : kCommands)
        if (c.name == command)
            std::fprintf(stderr, "usage: bonko-asset %.*s %.*s\n", int(c.name.size()), c.name.data(),
                         int(c.usage.size()), c.usage.data());
    return 2;
}

}  // namespace bonko::tool

int main(int argc, char** argv) {
    using namespace bonko::tool;
    if (argc < 2) return Usage(stderr);
    const std::string_view name = argv[1];
    for (const Command& c : kCommands) {
        if (c.name != name) continue;
        // The null `run` marks `help`, which has to be caught before the call below.
        if (!c.run) return Usage(stdout);
        // argc is at least 2 here, so the count cannot go below zero; a bare `list` gets an empty
        // span.
        return c.run(std::span<char* const>(argv + 2, size_t(argc - 2)));
    }
    std::fprintf(stderr, "bonko-asset: unknown command '%s'\n", argv[1]);
    return Usage(stderr);
}
