// The settings file's text, parsed and formatted with no file system: the parts the store and its
// fuzzer share beyond what platform/settings_store.h declares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

namespace bonko::platform {

// The comment line that opens every file the store writes.
inline constexpr std::string_view kSettingsHeading =
    "# Settings of the games of Larkwell; rewritten whole by every change.\n";

// ASCII case is ignored in key paths and value names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
SettingsKeyRecord* FindKey(SettingsDocument& document, std::string_view path);
SettingsValue* FindValue(SettingsKeyRecord& key, std::string_view name);

// A key made or a value written (`valueName` empty for a key made).
struct SettingsChange {
    std::string keyPath, valueName;
};

// The document cut to what the file may hold, for a file that grew past the bound (by hand or by
// another program). The keys and values being written come first, then the rest in their order
// while they fit; what does not fit is lost, the price of an oversized file. A change always
// fits: a value line is far shorter than the bound.
SettingsDocument WithinBound(const SettingsDocument& document, const std::vector<SettingsChange>& changes);

}  // namespace bonko::platform
