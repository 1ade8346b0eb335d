# The sung takes the web stand-in's tests and benchmarks synthesise, compiled
# once; included by both, so the benchmarks build without the tests too.
if(TARGET sung_takes)
  return()
endif()
add_library(sung_takes STATIC ${CMAKE_CURRENT_LIST_DIR}/sung_takes.cpp ${CMAKE_CURRENT_LIST_DIR}/sung_takes.h)
target_include_directories(sung_takes PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sung_takes PUBLIC Qt6::Core)
quorvel_warnings(sung_takes)
