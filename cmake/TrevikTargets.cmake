# Helpers that give every target of the project the same warnings, and each library an include root of its own.
# Warnings stop the build only when asked for (CI and the scripts): a packager's
# build must not fail on what a newer compiler starts to warn about.
option(TREVIK_WERROR "Treat the project's warnings as errors" OFF)

# GCC 12 at -Os reports every std::stop_source it constructs as "may be used uninitialized" (libstdc++'s
# constructor hands `*this` to its state, which only takes its address); the same code keeps the warning at
# -O2 and -O3, where it is not set off falsely, so only the size-optimised build goes without it.
function(trevik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TREVIK_WERROR}>:-Werror>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:MinSizeRel>>:-Wno-maybe-uninitialized>)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TrevikLayers.cmake)

# trevik_layer_target(LAYER VARIABLE): the target that gives LAYER's headers, or "" where this build has none (the
# other system's backend and window). The backends' own headers are in trevik_platform_backend.
function(trevik_layer_target layer variable)
  if(layer MATCHES "^platform/")
    set(target trevik_platform_backend)
  elseif(layer MATCHES "^tests/support")
    string(REPLACE "/" "_" target "${layer}")
    string(REPLACE "tests_support" "trevik_test_support" target "${target}")
  else()
    string(REPLACE "/" "_" target "trevik_${layer}")
  endif()
  if(NOT TARGET ${target} OR (layer MATCHES "^platform/." AND NOT layer STREQUAL "platform/${TREVIK_BACKEND}"))
    set(target "")
  endif()
  set(${variable} "${target}" PARENT_SCOPE)
endfunction()

# trevik_link_layers(TARGET KIND LAYER): TARGET links (with KIND PUBLIC or PRIVATE) the libraries of the layers that
# LAYER stands on, as cmake/TrevikLayers.cmake declares them; it so sees their headers and nothing above.
function(trevik_link_layers target kind layer)
  if(NOT layer IN_LIST TREVIK_LAYERS)
    message(FATAL_ERROR "${target} is of the layer ${layer}, which cmake/TrevikLayers.cmake does not declare.")
  endif()
  foreach(below IN LISTS TREVIK_LAYER_${layer}_ON)
    trevik_layer_target(${below} below_target)
    if(below_target)
      target_link_libraries(${target} ${kind} ${below_target})
    elseif(below MATCHES "^tests/")
      # The tests of another layer are no library: what they stand on, then.
      trevik_link_layers(${target} ${kind} ${below})
    endif()
  endforeach()
endfunction()

# trevik_include_root(TARGET KIND ROOT_NAME FOLDER...): gives TARGET (with KIND PUBLIC, PRIVATE or INTERFACE) an
# include root of its own, BUILD/include/ROOT_NAME/, that holds links to the headers of the FOLDERs alone (of src/,
# or of tests/ for the tests' support), at the paths they are included by ("listing/sort_box.h"). A library so sees
# only its own headers and those of the libraries it links: an include of a layer it does not stand on does not
# compile.
function(trevik_include_root target kind root_name)
  set(root ${CMAKE_BINARY_DIR}/include/${root_name})
  # Laid anew at each configure, so that a removed header leaves no link behind.
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARGN})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${folder})
    if(relative MATCHES "^\\.\\./tests/")
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/tests ${folder})
    endif()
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
# src/ that adds it, exposing that folder's headers alone. It links the layers below as declared; DEPS and
# PRIVATE_DEPS name what it needs from outside the project.
function(trevik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  trevik_include_root(${name} PUBLIC ${name} ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH layer ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  trevik_link_layers(${name} PUBLIC ${layer})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  trevik_warnings(${name})
endfunction()
