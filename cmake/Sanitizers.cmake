# Sanitizer builds are separate build trees (see scripts/test.sh); these options only set the flags.
if(BONKO_ASAN AND BONKO_TSAN)
    message(FATAL_ERROR "BONKO_ASAN and BONKO_TSAN cannot be combined")
endif()

if(BONKO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BONKO_FUZZ needs clang (configure with CC=clang CXX=clang++)")
    endif()
    set(BONKO_ASAN ON)
    # Every library gets coverage instrumentation; only the harnesses link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(BONKO_ASAN)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()

if(BONKO_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
endif()
