# The browser build's tree (included by the root CMakeLists for BONKO_BACKEND=web, under emcmake):
# the game's layers over the browser backend, the page's program (web/) and its site.
# Libraries come from the private prefix scripts/web-deps.sh fills with Debian's sources built
# for WebAssembly; the game directory's files come from a desktop build (scripts/web.sh).
set(BONKO_WEB_DEPS ${PROJECT_BINARY_DIR}/deps CACHE PATH "Prefix of the libraries built for WebAssembly")
set(BONKO_WEB_NATIVE_DIR ${PROJECT_SOURCE_DIR}/build CACHE PATH "The desktop tree that made the game directory and the icon")
set(BONKO_WEB_GAME_DIR ${BONKO_WEB_NATIVE_DIR}/game CACHE PATH "The game directory whose files the site serves")
# Only the private prefix: the machine's own .pc files describe libraries for this machine.
set(ENV{PKG_CONFIG_LIBDIR} ${BONKO_WEB_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
# The toolchain looks for libraries in its own sysroot only; the prefix is named outright.
link_directories(${BONKO_WEB_DEPS}/lib)

# WebAssembly SIMD (every current browser has it): the drawing loops the compiler vectorises for
# the desktop are vectorised here too, which makes update and render about three times as fast.
# Bulk memory: the game's copies become the engine's own memory.copy, where the C library's copy
# goes through JavaScript from 512 bytes on (a tenth of update and render in a round).
add_compile_options(-msimd128 -mbulk-memory)

include(cmake/Layers.cmake)
add_subdirectory(web)
option(BONKO_WEB_SIM "Also build bonko-sim for WebAssembly under Node.js (the cross-build test)" OFF)
if(BONKO_WEB_SIM)
    include(tools/sim/wasm.cmake)
endif()
