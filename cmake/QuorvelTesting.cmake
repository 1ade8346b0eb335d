# quorvel_add_test(<name> LABEL <label> SOURCES ... [LIBS ...] [QT_TEST] [TSAN]
#                  [RESOURCE_LOCK ...] [TIMEOUT s] [ENV ...])
# One test program per area; GoogleTest unless QT_TEST. Widgets run offscreen.
# TSAN tests (song-model library only) also run in the ThreadSanitizer tree.
function(quorvel_add_test name)
  cmake_parse_arguments(ARG "QT_TEST;TSAN" "LABEL;TIMEOUT" "SOURCES;LIBS;RESOURCE_LOCK;ENV" ${ARGN})
  if(QUORVEL_TSAN AND NOT ARG_TSAN)
    # Declared but never built in the ThreadSanitizer tree, so the caller's own
    # target_* calls still find the target.
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  if(ARG_QT_TEST)
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  endif()
  quorvel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}")
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  # A singleton asked for after its owner's end aborts the program, so the late
  # call is found instead of reading freed memory.
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QUORVEL_ABORT_ON_LATE_SINGLETON=1")
endfunction()

# quorvel_add_bench(<name> SOURCES ... [LIBS ...]): Google Benchmark programs, run by
# hand (build/bench/...), never as part of the test suite.
function(quorvel_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
  quorvel_warnings(${name})
endfunction()

# quorvel_add_fuzz(<name> SOURCES ... [LIBS ...] [SECONDS n] [SEEDS dir]): a libFuzzer
# target, built only in the clang tree, run as a test for a bounded time. The seeds
# are the files in `dir`, by default the seeds folder beside the CMakeLists.txt.
function(quorvel_add_fuzz name)
  cmake_parse_arguments(ARG "" "SECONDS;SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  if(NOT ARG_SEEDS)
    set(ARG_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 ${corpus} ${ARG_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${ARG_SECONDS}0
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
