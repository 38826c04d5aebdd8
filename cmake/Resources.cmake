# embed_resources(TARGET NAME=path ...): builds the files into TARGET, where
# classlib::FindResource finds them by NAME.
function(embed_resources target)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  set(files "")
  set(resources "")
  foreach(resource IN LISTS ARGN)
    string(REGEX REPLACE "^[^=]*=" "" path "${resource}")
    string(REGEX REPLACE "=.*$" "" name "${resource}")
    get_filename_component(path "${path}" ABSOLUTE)
    list(APPEND files "${path}")
    list(APPEND resources "${name}=${path}")
  endforeach()
  string(REPLACE ";" "|" resources_arg "${resources}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DRESOURCES=${resources_arg}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake"
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
