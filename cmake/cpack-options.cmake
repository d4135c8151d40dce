# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE in
# CMakeLists.txt): the Debian package installs under /usr, where the system's
# own packages go; the archives hold the tree below the prefix, to be
# unpacked under any.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
