# Unity (jumbo) builds: the editor library and the test programs compile their
# sources in batches, so the Qt widget headers and the test framework are parsed
# once per batch instead of once per source (with clang, this halves a cold
# build of the library). Sources of one target must therefore not define the same
# name twice at file scope (anonymous namespaces included) nor leave a
# using-directive or macro behind. A source that cannot join a batch sets
# SKIP_UNITY_BUILD_INCLUSION with a comment saying why.
option(QUORVEL_UNITY "Compile the editor library and the test programs in batches" ON)
# Sixteen sources a batch leave the library some 25 jobs: enough to keep a few
# cores busy to its end, while each batch still parses the headers only once.
set(QUORVEL_UNITY_BATCH_APP 16 CACHE STRING "Sources per batch of the editor library")
set(QUORVEL_UNITY_BATCH_TEST 16 CACHE STRING "Sources per batch of a test program")

# quorvel_unity(<target> <batch size>)
function(quorvel_unity target batch)
  if(QUORVEL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()
