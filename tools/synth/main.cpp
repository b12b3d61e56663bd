// bonko-synth: renders an effect or song recipe to a 16-bit WAV file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/synth/recipe.h"

// Reads the recipe into memory, picks the song or effect renderer by its first word, and writes
// the result as a WAV file. The output file is written only after a render succeeds. Wrong
// arguments exit with 2, and reading, rendering or writing failures with 1.
int main(int argc, char** argv) {
    using namespace bonko::synth;
    if (argc < 3) {
        std::fprintf(stderr, "usage: bonko-synth RECIPE OUT.wav [--sample NAME=FILE.wav]...\n");
        return 2;
    }
    SampleFiles samples;
    for (int i = 3; i < argc; ++i) {
        const char* eq = i + 1 < argc ? std::strchr(argv[i + 1], '=') : nullptr;
        if (std::strcmp(argv[i], "--sample") || !eq) {
            std::fprintf(stderr, "bonko-synth: expected --sample NAME=FILE\n");
            return 2;
        }
        // The name ends at the first '=', so the path may contain others; giving a name twice
        // keeps the later file.
        samples[std::string(argv[i + 1], size_t(eq - argv[i + 1]))] = eq + 1;
        ++i;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "bonko-synth: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string recipe = text.str();
    std::istringstream first(recipe);
    std::string word;
    // Skips leading comment lines, so that a recipe may open with remarks before the word "song".
    while (first >> word && word[0] == '#')
        first.ignore(1 << 20, '\n');
    Pcm pcm;
    std::string error;
    const bool ok =
        word == "song" ? RenderSong(recipe, pcm, error) : RenderEffect(recipe, samples, pcm, error);
    if (!ok) {
        std::fprintf(stderr, "bonko-synth: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteWav(argv[2], pcm)) {
        std::fprintf(stderr, "bonko-synth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
