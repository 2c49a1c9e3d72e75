# What `cmake --install` puts in place, and the Debian package that cpack makes from the same rules.
include(GNUInstallDirs)

# Folders made by the install get the usual modes whatever the umask of the
# one who installs or packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # A Windows program's folder holds the programs and their texts side by
  # side, as the installer puts them into Program Files and the zip unpacks.
  install(TARGETS trevik-list RUNTIME DESTINATION .)
  if(TARGET trevik)
    install(TARGETS trevik RUNTIME DESTINATION .)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  # The portable zip: `cpack` in the build folder, or scripts/package-windows.sh.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME trevik)
  set(CPACK_PACKAGE_VENDOR ${TREVIK_PUBLISHER})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME trevik-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

install(TARGETS trevik-list RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET trevik)
  install(TARGETS trevik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(TREVIK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TREVIK_APPSTREAM_ID io.github.trevik.trevik)
# The sizes of the hicolor theme that a menu, a dock and a software centre ask for.
set(TREVIK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TREVIK_MAN_DIR ${PROJECT_BINARY_DIR}/packaging/man)
set(TREVIK_ICON_DIR ${PROJECT_BINARY_DIR}/packaging/icons)

# Manual pages carry the project's version. They and the changelog are
# installed compressed, as man-db and Debian expect; gzip -n keeps the result
# the same from build to build.
set(pages trevik-list)
if(TARGET trevik)
  list(APPEND pages trevik)
endif()
set(doc_dir ${PROJECT_BINARY_DIR}/packaging/doc)
set(compressed_pages)
foreach(page IN LISTS pages)
  if(page STREQUAL "trevik-list")
    # Its OPTIONS section is written from the option table, with the bodies of
    # packaging/man/trevik-list-options.roff, into the page with its version.
    configure_file(${TREVIK_PACKAGING_DIR}/man/${page}.1.in ${TREVIK_MAN_DIR}/${page}.1.in @ONLY)
    set(entries ${TREVIK_PACKAGING_DIR}/man/${page}-options.roff)
    add_custom_command(
      OUTPUT ${TREVIK_MAN_DIR}/${page}.1
      COMMAND trevik_option_pages manual ${TREVIK_MAN_DIR}/${page}.1.in ${entries} ${TREVIK_MAN_DIR}/${page}.1
      DEPENDS trevik_option_pages ${TREVIK_MAN_DIR}/${page}.1.in ${entries}
      VERBATIM)
  else()
    configure_file(${TREVIK_PACKAGING_DIR}/man/${page}.1.in ${TREVIK_MAN_DIR}/${page}.1 @ONLY)
  endif()
  list(APPEND compressed_pages ${TREVIK_MAN_DIR}/${page}.1.gz)
endforeach()
# The bash completion's options, written from the option table into its template.
set(TREVIK_COMPLETION_DIR ${PROJECT_BINARY_DIR}/packaging/completion)
add_custom_command(
  OUTPUT ${TREVIK_COMPLETION_DIR}/trevik-list
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TREVIK_COMPLETION_DIR}
  COMMAND trevik_option_pages completion ${TREVIK_PACKAGING_DIR}/completion/trevik-list.in
          ${TREVIK_COMPLETION_DIR}/trevik-list
  DEPENDS trevik_option_pages ${TREVIK_PACKAGING_DIR}/completion/trevik-list.in
  VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/debian/changelog ${doc_dir}/changelog COPYONLY)
foreach(compressed IN LISTS compressed_pages ITEMS ${doc_dir}/changelog.gz)
  string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
  get_filename_component(folder ${plain} DIRECTORY)
  get_filename_component(name ${plain} NAME)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND gzip -9nfk ${name}
    DEPENDS ${plain}
    WORKING_DIRECTORY ${folder}
    VERBATIM)
endforeach()
add_custom_target(trevik_docs ALL DEPENDS ${compressed_pages} ${doc_dir}/changelog.gz ${TREVIK_COMPLETION_DIR}/trevik-list)

install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TREVIK_COMPLETION_DIR}/trevik-list
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The package's name, not the project's: Debian looks for the copyright there. The source
# package's own files, so that every install carries the same licence and history.
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/trevik)

if(TARGET trevik)
  # The icons are drawn from the window's own XPM, so the menu and the
  # window always show the same picture.
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_executable(trevik_render_icon ${TREVIK_PACKAGING_DIR}/icons/render_icon.cpp)
  target_link_libraries(trevik_render_icon PRIVATE Qt6::Gui)
  trevik_warnings(trevik_render_icon)
  set(icons)
  foreach(size IN LISTS TREVIK_ICON_SIZES)
    list(APPEND icons ${TREVIK_ICON_DIR}/${size}x${size}/apps/trevik.png)
  endforeach()
  set(drawing ${PROJECT_SOURCE_DIR}/packaging/icons/trevik.xpm)
  add_custom_command(
    OUTPUT ${icons}
    COMMAND trevik_render_icon ${drawing} ${TREVIK_ICON_DIR} trevik ${TREVIK_ICON_SIZES}
    DEPENDS trevik_render_icon ${drawing}
    VERBATIM)
  add_custom_target(trevik_icons ALL DEPENDS ${icons})
  foreach(size IN LISTS TREVIK_ICON_SIZES)
    install(FILES ${TREVIK_ICON_DIR}/${size}x${size}/apps/trevik.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()

  install(FILES ${TREVIK_PACKAGING_DIR}/trevik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${TREVIK_PACKAGING_DIR}/${TREVIK_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The Debian package: `cpack -G DEB` in the build folder.
set(TREVIK_PACKAGE_MAINTAINER "The Trevik developers <trevik@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevik)
set(CPACK_PACKAGE_VENDOR "The Trevik developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the files under a folder as text files and an HTML page")
# The long description in lines as dpkg shows them: under 80 columns, "." for an empty line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Trevik walks a folder, and its sub-folders if asked, and saves the names it"
  "finds as two plain text lists (.lst and .txt) and as an HTML page of links"
  "(.htm). A wildcard pattern chooses the entries; the names can be full paths"
  "or relative, sorted, prefixed, or have their folder separator replaced. A"
  "list that was not finished never replaces an older one."
  "."
  "This package holds the window program trevik, with Japanese captions, and"
  "the command trevik-list for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TREVIK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TrevikCPackChecks.cmake)
# Captions in Japanese need a font that has them: the one the source
# package depends on, read from its control file. GIO finds a document's
# program through the MIME database.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control font_depends REGEX "^Depends:.*fonts-")
string(REGEX MATCH "fonts-[a-z0-9.+-]+( *\\| *fonts-[a-z0-9.+-]+)*" TREVIK_CAPTION_FONTS "${font_depends}")
if(NOT TREVIK_CAPTION_FONTS)
  message(FATAL_ERROR "debian/control names no font among the package's Depends")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TREVIK_CAPTION_FONTS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info")
# Tab completion and man need these, which a minimal system lacks.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, man-db")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
