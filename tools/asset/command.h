// One subcommand of bonko-asset: its name, a one-line usage and the function that runs it.
#pragma once

#include <span>
#include <string_view>

namespace bonko::tool {

struct Command {
    std::string_view name;
    std::string_view usage;                   // the arguments after the name
    int (*run)(std::span<char* const> args);  // args after the name; returns the exit status
};

// Prints the usage line of the named command to stderr; returns 2, the status for bad arguments.
int UsageError(std::string_view command);

}  // namespace bonko::tool
