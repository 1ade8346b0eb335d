# Each library takes every source under its folders, so an area adds files
# without touching a shared list.
function(quorvel_glob_sources out_var)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.cc ${dir}/*.h ${dir}/*.hpp ${dir}/*.qrc ${dir}/*.ui)
    list(APPEND found ${dir_sources})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()


# Adds every folder below `dir` that holds a CMakeLists.txt (only leaf folders hold one).
function(quorvel_add_all_below dir)
  file(GLOB_RECURSE lists RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(sub ${list_file} DIRECTORY)
    add_subdirectory(${dir}/${sub})
  endforeach()
endfunction()
