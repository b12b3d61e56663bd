# bonko-sim built for WebAssembly and run by Node.js (a web tree configured with
# -DBONKO_WEB_SIM=ON): the cross-build test replays a recording on the browser build's compiler
# and C++ library, headless, and holds it to the recording's checks. Shots and golden frames work
# as natively; there is no video (no FFmpeg for WebAssembly).
# Without -pthread: the headless threads fail to start, and the sim runs as with --no-threads.
find_package(Threads REQUIRED)
add_subdirectory(${PROJECT_SOURCE_DIR}/platform/headless ${PROJECT_BINARY_DIR}/platform/headless)
pkg_check_modules(WEB_SIM_ZLIB REQUIRED IMPORTED_TARGET zlib)
add_library(bonko_png STATIC ${PROJECT_SOURCE_DIR}/tools/asset/png.cpp)
target_include_directories(bonko_png PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(bonko_png PRIVATE PkgConfig::WEB_SIM_ZLIB)
set(sim_dir ${PROJECT_SOURCE_DIR}/tools/sim)
add_executable(bonko-sim ${sim_dir}/main.cpp ${sim_dir}/options.cpp ${sim_dir}/interpreter.cpp ${sim_dir}/observe.cpp
                         ${sim_dir}/player.cpp ${sim_dir}/shot.cpp ${sim_dir}/golden.cpp ${sim_dir}/redraw.cpp
                         ${sim_dir}/camera.cpp ${sim_dir}/video_none.cpp
                         # getrandom, which emscripten's C library declares and does not define
                         ${PROJECT_SOURCE_DIR}/platform/web/random_bytes.cpp)
target_link_libraries(bonko-sim PRIVATE bonko_game bonko_png bonko_platform_headless)
set_target_properties(bonko-sim PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)
# The machine's files as they are (NODERAWFS), the exit status the program returns.
target_link_options(bonko-sim PRIVATE "SHELL:-s ENVIRONMENT=node" "SHELL:-s NODERAWFS=1"
                                      "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s EXIT_RUNTIME=1"
                                      # One file, compiled at once: no fetch of the .wasm (newer
                                      # Node.js have one the runtime would take for a browser's).
                                      "SHELL:-s SINGLE_FILE=1" "SHELL:-s WASM_ASYNC_COMPILATION=0")
