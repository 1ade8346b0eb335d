# quorvel_add_test(<name> LABEL <label> SOURCES ... [LIBS ...] [QT_TEST] [GUI_MAIN] [TSAN]
#                  [RESOURCE_LOCK ...] [TIMEOUT s] [ENV ...])
# One test program per area; GoogleTest unless QT_TEST. Widgets run offscreen.
# GUI_MAIN runs the tests inside the editor-named application object
# (tests/src/core/support).
# An engine opened by a test (or by an editor it starts) puts the DAW plug-in's
# listener on a free port, never on the editor's fixed one, so test runs and a
# running editor on one machine leave each other alone. Programs that open the
# engine take the lock jack_engine: with several of them closing their clients at
# once, the run's JACK dummy server was seen to stop answering (jack_client_close
# never returns).
# TSAN tests (song-model library only) also run in the ThreadSanitizer tree.
function(quorvel_add_test name)
  cmake_parse_arguments(ARG "QT_TEST;GUI_MAIN;TSAN" "LABEL;TIMEOUT" "SOURCES;LIBS;RESOURCE_LOCK;ENV" ${ARGN})
  if(QUORVEL_TSAN AND NOT ARG_TSAN)
    # Declared but never built in the ThreadSanitizer tree, so the caller's own
    # target_* calls still find the target.
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  quorvel_program_area(area ${ARG_LIBS})
  quorvel_area_libraries(area_libs "${area}")
  if(ARG_GUI_MAIN)
    target_link_libraries(${name} PRIVATE quorvel_gui_test_main)
  endif()
  if(ARG_QT_TEST)
    target_link_libraries(${name} PRIVATE Qt6::Test ${area_libs} ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${area_libs} ${ARG_LIBS})
  endif()
  quorvel_warnings(${name})
  quorvel_unity(${name} ${QUORVEL_UNITY_BATCH_TEST})
  if(NOT ARG_QT_TEST)
    quorvel_share_precompiled(${name} test "${area}" GTest::gtest GTest::gmock ${area_libs})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVEL_PLUGIN_PORT=0;${ARG_ENV}")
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
  quorvel_program_area(area ${ARG_LIBS})
  quorvel_area_libraries(area_libs "${area}")
  target_link_libraries(${name} PRIVATE ${area_libs})
  quorvel_share_precompiled(${name} bench "${area}" benchmark::benchmark ${area_libs})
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
