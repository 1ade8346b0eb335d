# The requests and checks the stand-in's tests and benchmarks share, compiled
# once; included by both, so the benchmarks build without the tests too.
if(TARGET synthesis_test_requests)
  return()
endif()
add_library(synthesis_test_requests STATIC
  ${CMAKE_CURRENT_LIST_DIR}/synthesis_requests.cpp ${CMAKE_CURRENT_LIST_DIR}/synthesis_requests.h)
target_include_directories(synthesis_test_requests PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(synthesis_test_requests PUBLIC quorvel_lib Qt6::Core)
quorvel_warnings(synthesis_test_requests)
