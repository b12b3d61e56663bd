# Small helpers shared by the folders' CMakeLists.
include(GoogleTest)

# bonko_test(NAME SOURCES ... LIBS ... [LABELS ...] [TEST_PREFIX PREFIX]): one GoogleTest program,
# its cases registered with CTest (their names after PREFIX, e.g. "headless.") with LABELS. The
# target tests_LABEL builds every program of a label, so that a sanitizer tree builds no more
# than it runs (ctest -L LABEL).
function(bonko_test name)
    cmake_parse_arguments(ARG "" "TEST_PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE BONKO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               BONKO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(discover DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30)
    if(ARG_TEST_PREFIX)
        list(APPEND discover TEST_PREFIX ${ARG_TEST_PREFIX})
    endif()
    if(ARG_LABELS)
        string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
        list(APPEND discover PROPERTIES LABELS "${labels}")
    endif()
    gtest_discover_tests(${name} ${discover})
    foreach(label IN LISTS ARG_LABELS)
        if(NOT TARGET tests_${label})
            add_custom_target(tests_${label})
        endif()
        add_dependencies(tests_${label} ${name})
    endforeach()
endfunction()

# bonko_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer harness, built only with BONKO_FUZZ.
# All harnesses hang off the `fuzzers` target so that a fuzz build needs to build nothing else.
if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
endif()
function(bonko_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT BONKO_FUZZ)
        return()
    endif()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    add_dependencies(fuzzers ${name})
endfunction()
