# Helpers that give every target of the project the same warnings, and each library an include root of its own.
# Warnings stop the build only when asked for (CI and the scripts): a packager's
# build must not fail on what a newer compiler starts to warn about.
option(TREVIK_WERROR "Treat the project's warnings as errors" OFF)

function(trevik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TREVIK_WERROR}>:-Werror>)
endfunction()

# trevik_include_root(TARGET KIND ROOT_NAME FOLDER...): gives TARGET (with KIND PUBLIC, PRIVATE or INTERFACE) an
# include root of its own, BUILD/include/ROOT_NAME/, that holds links to the headers of the FOLDERs of src/ alone,
# at the paths they are included by ("listing/sort_box.h"). A library so sees only its own headers and those of the
# libraries it links: an include of a layer it does not stand on does not compile.
function(trevik_include_root target kind root_name)
  set(root ${CMAKE_BINARY_DIR}/include/${root_name})
  # Laid anew at each configure, so that a removed header leaves no link behind.
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARGN})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.inc)
    file(MAKE_DIRECTORY ${root}/${relative})
    foreach(header ${headers})
      get_filename_component(header_name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${relative}/${header_name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} ${kind} ${root})
endfunction()

# trevik_library(NAME SOURCES... [DEPS ...] [PRIVATE_DEPS ...]): a static library of one layer, the folder of
# src/ that adds it, exposing that folder's headers alone.
function(trevik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  trevik_include_root(${name} PUBLIC ${name} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  trevik_warnings(${name})
endfunction()
