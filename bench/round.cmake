# The typical round of a game (bench/typical_round.h) as a target of its own, for every tree: the
# frame benchmark plays it on the headless backends, the browser's test hooks in a page. Only a
# folder that links bonko_bench_round includes it (scripts/check-layers.py holds this).
add_library(bonko_bench_round INTERFACE)
target_link_libraries(bonko_bench_round INTERFACE bonko_game)
