// Fuzzes the settings file's format (platform/posix/settings_format.cpp alone): any text parses, and what it
// keeps formats and parses stably.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/settings_store.h"

// The input itself is never compared, since the parser may drop what it does not accept. What the
// first parse keeps is formatted, parsed again and formatted again, and both texts must be equal
// byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bonko::platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SettingsDocument first = ParseSettingsFile(text);
    const std::string formatted = FormatSettingsFile(first);
    const SettingsDocument second = ParseSettingsFile(formatted);
    if (FormatSettingsFile(second) != formatted) __builtin_trap();
    // Limits are checked on the reparsed document.
    for (const SettingsKeyRecord& key : second.keys) {
        if (!ValidSettingsName(key.path, true)) __builtin_trap();
        for (const SettingsValue& value : key.values)
            if (!ValidSettingsName(value.name, false) || value.data.size() > kMaxSettingsValueBytes)
                __builtin_trap();
    }
    return 0;
}
