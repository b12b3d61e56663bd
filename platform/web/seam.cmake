# Writes seam.js, the page's module of the window seam's numbers (message numbers, key codes, the
# Ctrl flag of a key message, the screen's size), read from the seam's own headers so that the page
# can never disagree with them. Included by the site's assembly with SOURCE_DIR and SITE_DIR set.
foreach(v SOURCE_DIR SITE_DIR)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "seam.cmake: ${v} is not set")
    endif()
endforeach()

# One constant's value as a JavaScript number: decimal, hexadecimal, a character ('P'), or
# T(1) << N. Anything else stops the build: the page would otherwise lack a number it needs.
function(bonko_seam_value text out)
    string(STRIP "${text}" text)
    if(text MATCHES "^[0-9]+$")
        set(value ${text})
    elseif(text MATCHES "^0[xX]([0-9A-Fa-f]+)$")
        math(EXPR value "0x${CMAKE_MATCH_1}")
    elseif(text MATCHES "^'(.)'$")
        string(HEX "${CMAKE_MATCH_1}" hex)
        math(EXPR value "0x${hex}")
    elseif(text MATCHES "^[a-z0-9_]+\\(1\\) << ([0-9]+)$")
        math(EXPR value "1 << ${CMAKE_MATCH_1}")
    else()
        message(FATAL_ERROR "seam.cmake: cannot read the value '${text}'")
    endif()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# The constants named PREFIX... of a header, as "Name: value" entries (the prefix dropped); a
# line may declare several, separated by commas.
function(bonko_seam_constants header prefix out)
    file(STRINGS ${SOURCE_DIR}/${header} lines REGEX "^inline constexpr [a-z0-9_]+ ${prefix}[A-Za-z0-9]+ = ")
    set(entries "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^inline constexpr [a-z0-9_]+ ([^;\\]+).*" "\\1" declarations "${line}")
        string(REPLACE "," ";" declarations "${declarations}")
        foreach(declaration IN LISTS declarations)
            if(NOT declaration MATCHES "^ *${prefix}([A-Za-z0-9]+) = (.+)$")
                message(FATAL_ERROR "seam.cmake: cannot read '${declaration}' in ${header}")
            endif()
            set(name ${CMAKE_MATCH_1})
            bonko_seam_value("${CMAKE_MATCH_2}" value)
            list(APPEND entries "  ${name}: ${value},")
        endforeach()
    endforeach()
    if(NOT entries)
        message(FATAL_ERROR "seam.cmake: no ${prefix} constants in ${header}")
    endif()
    list(JOIN entries "\n" joined)
    set(${out} "${joined}" PARENT_SCOPE)
endfunction()

bonko_seam_constants(platform/window.h kMsg messages)
bonko_seam_constants(platform/keys.h kKey keys)
bonko_seam_constants(platform/screen.h kScreen screen)
file(STRINGS ${SOURCE_DIR}/platform/window.h ctrl REGEX "^inline constexpr intptr_t kKeyCtrlDown = ")
string(REGEX REPLACE ".* = ([^;\\]+).*" "\\1" ctrl "${ctrl}")
bonko_seam_value("${ctrl}" ctrl)

# The pad's buttons, from the PadButton enumeration ("name = N" each).
file(READ ${SOURCE_DIR}/platform/window.h window_header)
if(NOT window_header MATCHES "enum class PadButton : uint16_t {([^}]*)}")
    message(FATAL_ERROR "seam.cmake: no PadButton in platform/window.h")
endif()
string(REGEX MATCHALL "[a-z]+ = [0-9]+" pad_items "${CMAKE_MATCH_1}")
set(pad "")
foreach(item IN LISTS pad_items)
    string(REPLACE " = " ": " item "${item}")
    list(APPEND pad "  ${item},")
endforeach()
list(JOIN pad "\n" pad)

file(WRITE ${SITE_DIR}/seam.js
"// The window seam's numbers (platform/window.h, platform/keys.h, platform/screen.h), written\n"
"// by the site's build from those headers.\n"
"export const Msg = Object.freeze({\n${messages}\n});\n"
"export const Key = Object.freeze({\n${keys}\n});\n"
"export const Screen = Object.freeze({\n${screen}\n});\n"
"export const PadButton = Object.freeze({\n${pad}\n});\n"
"export const kKeyCtrlDown = ${ctrl};\n")
