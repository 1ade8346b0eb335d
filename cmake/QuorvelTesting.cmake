# quorvel_add_test(<name> LABEL <label> SOURCES ... [LIBS ...] [QT_TEST] [RESOURCE_LOCK ...]
#                  [TIMEOUT s] [ENV ...])
# One test program per area; GoogleTest unless QT_TEST. Widgets run offscreen.
function(quorvel_add_test name)
  cmake_parse_arguments(ARG "QT_TEST" "LABEL;TIMEOUT" "SOURCES;LIBS;RESOURCE_LOCK;ENV" ${ARGN})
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
