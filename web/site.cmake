# Assembles a site: the page's files, the program, the install icons and the game directory's
# files (everything in it but the desktop executable), with files.json, the list of every file the
# page and its service worker take: each one's size and SHA-256, and the build's hash over them.
#   TESTING=1 makes the test site: the page loads testing.js (which tells it to expose its test
#   object) before its own scripts; PROGRAM_DIR is then the program linked with the test hooks.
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

if(TESTING)
    file(WRITE ${SITE_DIR}/testing.js
         "// The test site's mark: the page exposes its test object (window.bonkoTest) for the browser tests.\n"
         "globalThis.bonkoTesting = true;\n")
    file(READ ${SITE_DIR}/index.html html)
    string(FIND "${html}" "<script" at)
    if(at LESS 0)
        message(FATAL_ERROR "site.cmake: index.html loads no script")
    endif()
    string(SUBSTRING "${html}" 0 ${at} head)
    string(SUBSTRING "${html}" ${at} -1 tail)
    file(WRITE ${SITE_DIR}/index.html "${head}<script src=\"testing.js\"></script>\n${tail}")
endif()

# One entry of files.json, and its line in the text the build's hash is taken over.
function(describe path name out_entry out_line)
    set(size 0)
    set(sum "")
    if(EXISTS ${path})
        file(SIZE ${path} size)
        file(SHA256 ${path} sum)
    endif()
    set(${out_entry} "{\"name\": \"${name}\", \"size\": ${size}, \"sha256\": \"${sum}\"}" PARENT_SCOPE)
    set(${out_line} "${name} ${size} ${sum}\n" PARENT_SCOPE)
endfunction()

# The page's own files, in name order: everything of the site but the game's files, the list
# itself and the worker (which carries the build's hash, so it cannot be part of it).
file(GLOB_RECURSE site_files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(FILTER site_files EXCLUDE REGEX "^game/")
list(REMOVE_ITEM site_files files.json sw.js)
list(SORT site_files)
set(site_entries "")
set(hashed "")
foreach(name IN LISTS site_files)
    describe(${SITE_DIR}/${name} ${name} entry line)
    list(APPEND site_entries "${entry}")
    string(APPEND hashed "${line}")
endforeach()

# The game's own files, as its table (game/assets.h) names them: a file the game directory lacks
# is listed all the same (size 0, no hash), so that the page names it.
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
set(game_entries "")
foreach(name IN LISTS names)
    if(EXISTS ${GAME_DIR}/${name})
        get_filename_component(dir ${name} DIRECTORY)
        file(COPY ${GAME_DIR}/${name} DESTINATION ${SITE_DIR}/game/${dir})
    endif()
    describe(${SITE_DIR}/game/${name} ${name} entry line)
    list(APPEND game_entries "${entry}")
    string(APPEND hashed "game/${line}")
endforeach()

string(SHA256 build "${hashed}")
list(JOIN site_entries ",\n  " site_joined)
list(JOIN game_entries ",\n  " game_joined)
file(WRITE ${SITE_DIR}/files.json
     "{\"build\": \"${build}\",\n \"site\": [\n  ${site_joined}\n ],\n \"game\": [\n  ${game_joined}\n ]}\n")

# The worker names its set of files from the build: a new build is a new worker.
file(READ ${SITE_DIR}/sw.js worker)
string(REPLACE "@BONKO_BUILD@" "${build}" worker "${worker}")
file(WRITE ${SITE_DIR}/sw.js "${worker}")
