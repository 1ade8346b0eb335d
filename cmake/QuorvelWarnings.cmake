# Our own code builds clean at -Wall -Wextra; third-party headers come in as SYSTEM.
function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
