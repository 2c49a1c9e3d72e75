# The layers of src/, tests/ and bench/, declared once: each with the layers it stands on. The libraries link by it
# (so the compiler sees what a layer may include), scripts/check-layers.sh checks every include against it, and the
# table of docs/architecture.md is held to it. Run as a script (cmake -P cmake/TrevikLayers.cmake) it prints the
# table, one "LAYER: MAY INCLUDE..." line per layer, the layer itself and all that it stands on, in this order.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
set(TREVIK_LAYERS "")
# trevik_layer(NAME [ON LAYER...]): a layer, a folder of src/ (or tests/..., bench) that stands on the LAYERs,
# each declared above it, and so on all that those stand on.
macro(trevik_layer name)
  cmake_parse_arguments(LAYER "" "" "ON" ${ARGN})
  set(below "")
  foreach(layer IN LISTS LAYER_ON)
    if(NOT layer IN_LIST TREVIK_LAYERS)
      message(FATAL_ERROR "Layer ${name} stands on ${layer}, which is not declared above it.")
    endif()
    list(APPEND below ${layer} ${TREVIK_LAYER_${layer}_BELOW})
  endforeach()
  list(REMOVE_DUPLICATES below)
  list(APPEND TREVIK_LAYERS ${name})
  set(TREVIK_LAYER_${name}_ON "${LAYER_ON}")
  set(TREVIK_LAYER_${name}_BELOW "${below}")
endmacro()

# The program code.
trevik_layer(base)
trevik_layer(platform ON base)
trevik_layer(platform/posix ON platform)
trevik_layer(platform/win32 ON platform)
trevik_layer(text ON platform)
trevik_layer(listing ON text)
trevik_layer(pathutil ON platform)
trevik_layer(output ON listing)
trevik_layer(run ON output)
trevik_layer(window ON run pathutil)
trevik_layer(window/qt ON window)
trevik_layer(window/win32 ON window platform/win32)
trevik_layer(cli ON run)
trevik_layer(app ON window/qt window/win32)

# The tests' support, in floors: what any test may use (temporary trees, child processes, encodings) stands on the
# platform; the fake view and late inputs of a run on the run; the fake window (fields over the run's fake view) and
# the interlock table on the window; the option lines on the command line.
trevik_layer(tests/support ON platform)
trevik_layer(tests/support/run ON run tests/support)
trevik_layer(tests/support/window ON window tests/support/run)
trevik_layer(tests/support/cli ON cli tests/support)
# The tests of a layer stand on that layer and on the support's floor they need, no higher. The platform's tests see
# the backends' own headers too; the run's tests build its requests themselves and see it through its fake view.
trevik_layer(tests/base ON base)
trevik_layer(tests/platform ON platform platform/posix platform/win32 tests/support)
trevik_layer(tests/text ON text tests/support)
trevik_layer(tests/listing ON listing tests/support)
trevik_layer(tests/pathutil ON pathutil tests/support)
trevik_layer(tests/output ON output tests/support)
trevik_layer(tests/run ON run tests/support/run)
trevik_layer(tests/window ON window tests/support/window)
trevik_layer(tests/window/qt ON window/qt tests/window)
trevik_layer(tests/window/win32 ON window/win32 tests/window)
trevik_layer(tests/cli ON cli tests/support/cli)
# The suites that drive whole programs see what they run.
trevik_layer(tests/faults ON cli tests/support/window tests/support/cli)
trevik_layer(tests/fuzz ON cli pathutil tests/support)
trevik_layer(tests/packaging ON cli tests/support/window tests/support/cli)
# The benchmark's tools' tests.
trevik_layer(tests/bench ON tests/support)
trevik_layer(bench ON window/qt)

# trevik_layer_may_include(LAYER VARIABLE): the layers LAYER may include, itself among them, in declaration order.
function(trevik_layer_may_include name variable)
  set(result "")
  foreach(layer IN LISTS TREVIK_LAYERS)
    if(layer STREQUAL name OR layer IN_LIST TREVIK_LAYER_${name}_BELOW)
      list(APPEND result ${layer})
    endif()
  endforeach()
  set(${variable} "${result}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(layer IN LISTS TREVIK_LAYERS)
    trevik_layer_may_include(${layer} includes)
    list(JOIN includes " " includes)
    # To standard output, which message() leaves for standard error.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${layer}: ${includes}")
  endforeach()
endif()
