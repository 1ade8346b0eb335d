# Generates C++ for .proto files at build time (never committed).
#   quorvel_add_protos(<target> [GRPC] FILES <a.proto> ...)
# Each file is compiled with its own folder as the import root, and its generated
# header is included by bare name: "a.pb.h" (and "a.grpc.pb.h" with GRPC).
function(quorvel_add_protos target)
  cmake_parse_arguments(ARG "GRPC" "" "FILES" ${ARGN})
  set(out_dir ${CMAKE_BINARY_DIR}/proto_gen)
  file(MAKE_DIRECTORY ${out_dir})
  foreach(proto IN LISTS ARG_FILES)
    get_filename_component(abs ${proto} ABSOLUTE)
    get_filename_component(root ${abs} DIRECTORY)
    get_filename_component(stem ${abs} NAME_WE)
    set(outputs ${out_dir}/${stem}.pb.cc ${out_dir}/${stem}.pb.h)
    set(plugin_args)
    if(ARG_GRPC)
      list(APPEND outputs ${out_dir}/${stem}.grpc.pb.cc ${out_dir}/${stem}.grpc.pb.h)
      set(plugin_args --grpc_out=${out_dir} --plugin=protoc-gen-grpc=${GRPC_CPP_PLUGIN})
    endif()
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND protobuf::protoc --proto_path=${root} --cpp_out=${out_dir} ${plugin_args} ${abs}
      DEPENDS ${abs} protobuf::protoc
      COMMENT "protoc ${stem}.proto"
      VERBATIM)
    set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE COMPILE_OPTIONS "-w")
    target_sources(${target} PRIVATE ${outputs})
  endforeach()
  target_include_directories(${target} SYSTEM PUBLIC ${out_dir})
  target_link_libraries(${target} PUBLIC protobuf::libprotobuf)
  if(ARG_GRPC)
    target_link_libraries(${target} PUBLIC PkgConfig::GRPCPP)
  endif()
endfunction()
