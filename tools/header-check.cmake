# Every header compiles on its own: one generated source per header that
# includes it (twice, so a missing include guard shows too), compiled into
# an object library that is part of the build.
# kmenak_header_check(NAME ROOT LINK...): the headers under ROOT, included
# as the project includes them (relative to ROOT), with the include paths
# and definitions of the LINK targets.
function(kmenak_header_check name root)
  file(GLOB_RECURSE headers RELATIVE ${root} CONFIGURE_DEPENDS ${root}/*.h)
  set(sources)
  foreach(h ${headers})
    set(src ${CMAKE_BINARY_DIR}/header-check/${name}/${h}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${h}\"\n#include \"${h}\"\n")
    list(APPEND sources ${src})
  endforeach()
  add_library(${name} OBJECT ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
