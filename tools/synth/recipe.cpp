// The line structure shared by effect and song recipes.
#include "tools/synth/recipe.h"

namespace bonko::synth {

// Splits a recipe into lines and hands each one that has words to the caller's directive. Skipped
// lines are counted too, so the number in an error matches the text file; the first refusal ends
// the walk.
bool ReadDirectives(const std::string& text, const Directive& directive, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string head, why;
        if (!(words >> head)) continue;
        if (!directive(number, head, words, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace bonko::synth
