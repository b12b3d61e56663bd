# The game's layers over the backend BONKO_BACKEND names, for every tree (the desktop's and the
# browser's): the seam and its backends, the layers above them and the game's library.
add_subdirectory(platform)
add_subdirectory(platform/${BONKO_BACKEND})
if(NOT TARGET bonko_platform_${BONKO_BACKEND})
    message(FATAL_ERROR "platform/${BONKO_BACKEND}/CMakeLists.txt defines no library bonko_platform_${BONKO_BACKEND}")
endif()
# The executables of the game link the chosen backend through this name.
add_library(bonko_backend ALIAS bonko_platform_${BONKO_BACKEND})
add_subdirectory(graphics)
add_subdirectory(archive)
add_subdirectory(shell)
add_subdirectory(audio)
# The game directory build/game/ holds what a player runs; the game's own build files go beside it.
add_subdirectory(game ${PROJECT_BINARY_DIR}/game-build)
include(${PROJECT_SOURCE_DIR}/bench/round.cmake)
