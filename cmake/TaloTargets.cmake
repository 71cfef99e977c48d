# Each source folder is one library whose headers are reached as "<prefix>/File.h".
# A target sees only its own include root and those of the targets it links, so an
# include that runs back up the dependency chain fails to compile.
set(TALO_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include-roots)

function(talo_library name prefix)
  cmake_parse_arguments(ARG "" "DIR" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${TALO_INCLUDE_ROOT}/${name})
  get_filename_component(prefix_parent ${root}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${prefix_parent})
  if(NOT EXISTS ${root}/${prefix})
    file(CREATE_LINK ${ARG_DIR} ${root}/${prefix} SYMBOLIC)
  endif()
  if(NOT ARG_SOURCES)
    # Every .cpp below the folder belongs to the library.
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()
