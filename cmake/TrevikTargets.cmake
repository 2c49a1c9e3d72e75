# Helpers that give every target of the project the same warnings and include root.
# Warnings stop the build only when asked for (CI and the scripts): a packager's
# build must not fail on what a newer compiler starts to warn about.
option(TREVIK_WERROR "Treat the project's warnings as errors" OFF)

function(trevik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TREVIK_WERROR}>:-Werror>)
endfunction()

# trevik_library(NAME SOURCES... [DEPS ...]): a static library of one layer, rooted at src/.
function(trevik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  trevik_warnings(${name})
endfunction()
