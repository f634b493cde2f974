# quillora_folder(<folder> [DEPENDS <folders>...] [PACKAGES <targets>...])
#
# Builds src/<folder>/*.cpp as the static library quillora_<folder> (an interface library when
# the folder holds headers only), linked to the libraries of the folders it builds on and to the
# given packages. Headers are included by their path below src/: "commands/outcome.hpp".
#
# Link direction is checked here: a file may include headers only from its own folder and the
# folders it builds on, directly or through them. An include that points elsewhere (a base folder
# reaching up into a feature) stops the configure step with the file and the folder named.
function(quillora_folder name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "DEPENDS;PACKAGES")
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.hpp)

  set(reachable ${name})
  foreach(dependency IN LISTS ARG_DEPENDS)
    get_property(known GLOBAL PROPERTY QUILLORA_FOLDER_${dependency} SET)
    if(NOT known)
      message(FATAL_ERROR "src/${name} builds on src/${dependency}, which is not declared before it")
    endif()
    get_property(below GLOBAL PROPERTY QUILLORA_FOLDER_${dependency})
    list(APPEND reachable ${below})
  endforeach()
  list(REMOVE_DUPLICATES reachable)
  set_property(GLOBAL PROPERTY QUILLORA_FOLDER_${name} ${reachable})

  foreach(file IN LISTS sources headers)
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" included "${line}")
      if(NOT included IN_LIST reachable)
        message(FATAL_ERROR "${file} includes a header of src/${included}, which src/${name} does not build on")
      endif()
    endforeach()
  endforeach()

  list(TRANSFORM ARG_DEPENDS PREPEND quillora_ OUTPUT_VARIABLE dependency_targets)
  if(sources)
    add_library(quillora_${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(quillora_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(quillora_${name} ${scope} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(quillora_${name} ${scope} ${dependency_targets} ${ARG_PACKAGES})
endfunction()
