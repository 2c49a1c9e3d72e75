# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): a Debian package made without dpkg-shlibdeps and
# file names none of the libraries the programs need, installs, and cannot run; better no package at all.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(TREVIK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(TREVIK_FILE file)
  if(NOT TREVIK_DPKG_SHLIBDEPS OR NOT TREVIK_FILE)
    message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps (package dpkg-dev) and file to compute the package's "
                        "dependencies; scripts/setup.sh installs both.")
  endif()
endif()
