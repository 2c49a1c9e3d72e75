# What Explorer reads from a Windows program: its version, its icon and its manifest, made from the project.
#
# The icon file is rendered from the window's drawing by packaging/icons/render_icon, the same renderer as the
# Linux icons; a cross build makes that renderer for the build machine first, with the build machine's Qt.
include(ExternalProject)

set(TREVIK_WINDOWS_ICON_SIZES 16 24 32 48 256)
set(TREVIK_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(TREVIK_WINDOWS_ICON ${PROJECT_BINARY_DIR}/packaging/windows/trevik.ico)
set(TREVIK_PUBLISHER "The Trevik developers")

set(host_tools ${PROJECT_BINARY_DIR}/host-tools)
set(renderer ${host_tools}/render_icon)
set(host_args -DCMAKE_BUILD_TYPE=Release)
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND host_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(trevik_host_render_icon
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging/icons
  BINARY_DIR ${host_tools}
  # The build machine's compiler and libraries, not the cross toolchain's.
  CMAKE_ARGS ${host_args}
  CMAKE_CACHE_ARGS -DCMAKE_TOOLCHAIN_FILE:FILEPATH=
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${renderer})

set(drawing ${PROJECT_SOURCE_DIR}/packaging/icons/trevik.xpm)
add_custom_command(
  OUTPUT ${TREVIK_WINDOWS_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging/windows
  COMMAND ${renderer} --ico ${drawing} ${TREVIK_WINDOWS_ICON} ${TREVIK_WINDOWS_ICON_SIZES}
  DEPENDS trevik_host_render_icon ${drawing}
  VERBATIM)
add_custom_target(trevik_windows_icon DEPENDS ${TREVIK_WINDOWS_ICON})

# trevik_windows_resources(NAME FILE_NAME DESCRIPTION [COMMON_CONTROLS]): an object library NAME holding the
# version resource of the program FILE_NAME, the icon and a manifest (the common controls 6 of the system's own
# look only with COMMON_CONTROLS). An object library, because a resource in a static library reaches no program:
# nothing refers to it.
function(trevik_windows_resources name file_name description)
  cmake_parse_arguments(ARG "COMMON_CONTROLS" "" "" ${ARGN})
  set(TREVIK_FILE_NAME ${file_name})
  set(TREVIK_FILE_DESCRIPTION ${description})
  get_filename_component(TREVIK_INTERNAL_NAME ${file_name} NAME_WE)
  set(TREVIK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(TREVIK_VERSION_FOUR "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(TREVIK_COMMON_CONTROLS "")
  if(ARG_COMMON_CONTROLS)
    string(JOIN "\n" TREVIK_COMMON_CONTROLS
      "  <dependency>"
      "    <dependentAssembly>"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
      "                        processorArchitecture=\"amd64\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
      "    </dependentAssembly>"
      "  </dependency>")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(TREVIK_MANIFEST ${out}.manifest)
  set(TREVIK_ICON ${TREVIK_WINDOWS_ICON})
  configure_file(${TREVIK_WINDOWS_DIR}/program.manifest.in ${out}.manifest @ONLY)
  configure_file(${TREVIK_WINDOWS_DIR}/program.rc.in ${out}.rc @ONLY)
  add_library(${name} OBJECT ${out}.rc)
  set_source_files_properties(${out}.rc PROPERTIES OBJECT_DEPENDS "${TREVIK_WINDOWS_ICON};${out}.manifest")
  add_dependencies(${name} trevik_windows_icon)
endfunction()
