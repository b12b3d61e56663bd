# Assembles the site: the page's files, the program, and the game directory's files (everything
# in it but the desktop executable) with files.json, the list the page fetches before the start
# (names and sizes, for the progress bar). A file the game directory lacks is simply not served.
foreach(v SOURCE_DIR PAGE_DIR PROGRAM_DIR GAME_DIR SITE_DIR ICON_TOOL ICON_SVG)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "site.cmake: ${v} is not set")
    endif()
endforeach()
file(REMOVE_RECURSE ${SITE_DIR})
file(MAKE_DIRECTORY ${SITE_DIR}/game)
file(GLOB page ${PAGE_DIR}/*)
file(COPY ${page} DESTINATION ${SITE_DIR})
file(COPY ${PROGRAM_DIR}/bonko.js ${PROGRAM_DIR}/bonko.wasm DESTINATION ${SITE_DIR})
include(${SOURCE_DIR}/platform/web/seam.cmake)  # seam.js, the page's module of the seam's numbers
# The game's own files, as its table (game/assets.h) names them: a file the game directory lacks
# is listed all the same, so that the page names it.
file(STRINGS ${SOURCE_DIR}/game/assets.h lines REGEX "k(Music|Art|Sound)(Path|Archive) = \"")
set(names "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE ".* = \"([^\"]+)\".*" "\\1" name "${line}")
    list(APPEND names ${name})
endforeach()
list(LENGTH names count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "site.cmake: the game's files are not found in game/assets.h (${names})")
endif()
set(entries "")
foreach(name IN LISTS names)
    set(size 0)
    if(EXISTS ${GAME_DIR}/${name})
        get_filename_component(dir ${name} DIRECTORY)
        file(COPY ${GAME_DIR}/${name} DESTINATION ${SITE_DIR}/game/${dir})
        file(SIZE ${GAME_DIR}/${name} size)
    endif()
    list(APPEND entries "{\"name\": \"${name}\", \"size\": ${size}}")
endforeach()
list(JOIN entries ",\n  " joined)
file(WRITE ${SITE_DIR}/files.json "[\n  ${joined}\n]\n")

# The install icons: the desktop's icon (the boss of our art on a tile), rendered by its tool.
foreach(size 192 512)
    execute_process(COMMAND ${ICON_TOOL} ${size} ${ICON_SVG} ${SITE_DIR}/icon-${size}.png RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "site.cmake: the ${size} x ${size} icon could not be made")
    endif()
endforeach()
# The maskable icon for launchers that cut their own shape: the tile's yellow to the edges.
execute_process(COMMAND ${ICON_TOOL} 512 ${ICON_SVG} ${SITE_DIR}/icon-maskable-512.png --maskable f3c74f
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "site.cmake: the maskable icon could not be made")
endif()
