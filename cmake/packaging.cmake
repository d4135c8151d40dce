# What md3tools installs and how cpack packs it, read at the end of
# CMakeLists.txt, once every target is defined.

# cpack makes, of what is installed (below), in a folder
# named like the package:
# - on Windows md3tools-<version>-win32.zip (win64) of the programs and the
#   user's documents alone (the component Tools), for the artists who run
#   them; scripts/check-package checks what the zip holds;
# - on Windows also, for a game's build, md3tools-dev-<version>-win32.zip
#   (win64) of everything installed: the same programs and documents, with
#   the reader's header in include/md3tools/, the CMake package in
#   lib/cmake/md3tools/ (its md3tools::sidecheck is the sidecheck.exe beside
#   them) and md3tools.pc in share/pkgconfig/; cpack makes it with
#   --config CPackDevConfig.cmake (the package preset windows-x86-dev), and
#   scripts/check-package checks it too;
# - elsewhere md3tools-<version>-Linux.tar.gz and a Debian package
#   (md3tools_<debian version>_<arch>.deb, a native package with no Debian
#   revision) of everything, the reader's header and
#   its CMake and pkg-config files too, the .deb under /usr
#   (cmake/cpack-options.cmake); scripts/test-install checks both.
if(PROJECT_IS_TOP_LEVEL)
  if(WIN32)
    set(CPACK_GENERATOR ZIP)
    math(EXPR MD3TOOLS_BITS "8 * ${CMAKE_SIZEOF_VOID_P}")
    set(CPACK_SYSTEM_NAME win${MD3TOOLS_BITS})
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Tools;/")
  else()
    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
  endif()
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${MD3TOOLS_VERSION}-${CPACK_SYSTEM_NAME})
  set(CPACK_PACKAGE_VERSION ${MD3TOOLS_VERSION})
  set(CPACK_DEBIAN_PACKAGE_VERSION ${MD3TOOLS_DEBIAN_VERSION})
  set(CPACK_STRIP_FILES ON)
  set(MD3TOOLS_PACKAGE_CONTACT "md3tools maintainers <maintainers@users.noreply.c-seed-e3ef8e38.example>"
      CACHE STRING "Who answers for the Linux packages: the Maintainer of the .deb")
  set(CPACK_PACKAGE_CONTACT "${MD3TOOLS_PACKAGE_CONTACT}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side files of MD3 models for a game and its build")
  # One string of prose, its lines short enough for a package's description
  # (a CMake list of several strings would be joined with ";").
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "extentgen and attachgen write a small side file beside every MD3 model\n"
    "of a folder: the boxes of its surfaces, and its attachment tags. sidecheck\n"
    "tells a build whether they are all there and current, and makes them in\n"
    "one build step per model; sideview draws every model in one web page.\n"
    "The package also holds the C header md3tools/sidefile.h, which reads the\n"
    "side files in a game's engine, with its CMake package and pkg-config file.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack-options.cmake)
  # Values reach cpack as they are written here, quotes included.
  set(CPACK_VERBATIM_VARIABLES ON)
  # A package holds the programs and nothing that the tests need: making one
  # builds the programs alone (not `all`, which holds the test programs), so
  # that it never waits on the tests or fails with them. The same setting
  # leaves the build to `cmake --build` before `cmake --install` (or `make
  # install`), as the README has it.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  list(JOIN MD3TOOLS_PROGRAMS " " md3tools_program_words)
  set(CPACK_INSTALL_COMMANDS "\"${CMAKE_COMMAND}\" --build \"${CMAKE_BINARY_DIR}\" --target ${md3tools_program_words}")
  include(CPack)
  if(WIN32)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackDevConfig.cmake @ONLY CONTENT [[
# cpack --config CPackDevConfig.cmake: md3tools-dev-<version>-<system>.zip,
# of every component (cmake/packaging.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/CPackConfig.cmake")
set(CPACK_INSTALL_CMAKE_PROJECTS "@CMAKE_BINARY_DIR@;@PROJECT_NAME@;ALL;/")
set(CPACK_PACKAGE_FILE_NAME "@PROJECT_NAME@-dev-@MD3TOOLS_VERSION@-@CPACK_SYSTEM_NAME@")
]])
  endif()
endif()

# Installed only where asked (MD3TOOLS_INSTALL: by default when md3tools is
# the top-level project), so that a project that builds md3tools within its
# own installs none of it.
if(NOT MD3TOOLS_INSTALL)
  return()
endif()

# What a user of the tools gets: the programs, the user guide, the fields of
# sidecheck's JSON report, the changelog and the licence, nothing of the
# developers'. On Windows they sit side by side at the top of the package;
# elsewhere `cmake --install` puts the programs in bin/, the documents in
# share/doc/md3tools/ (with the licence again as copyright, in Debian's
# machine-readable form, and a Debian changelog) and a man page for each
# program in share/man/man1/. Placed after every target is defined, so that
# each program the build has is installed.
set(MD3TOOLS_USER_DOCS docs/USER-GUIDE.txt docs/JSON-REPORT.md CHANGELOG.md LICENSE)
foreach(doc ${MD3TOOLS_USER_DOCS})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${doc})
    message(FATAL_ERROR "${doc} is missing: every install and package of the tools carries it")
  endif()
endforeach()
if(WIN32)
  set(MD3TOOLS_BIN_DESTINATION .)
  set(MD3TOOLS_DOC_DESTINATION .)
else()
  set(MD3TOOLS_BIN_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(MD3TOOLS_DOC_DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
# The programs are exported too (md3tools::sidecheck, ...), so that the
# package's md3tools_add_side_files finds the sidecheck installed with it.
install(TARGETS ${MD3TOOLS_PROGRAMS} EXPORT md3toolsTargets RUNTIME DESTINATION ${MD3TOOLS_BIN_DESTINATION}
        COMPONENT Tools)
install(FILES ${MD3TOOLS_USER_DOCS} DESTINATION ${MD3TOOLS_DOC_DESTINATION} COMPONENT Tools)
if(NOT WIN32)
  # FILE.gz beside FILE, compressed as Debian keeps its documents: gzip at
  # its most, with no name or time in it, so the same file gives the same
  # bytes.
  find_program(MD3TOOLS_GZIP gzip REQUIRED)
  function(md3tools_gzip file)
    execute_process(COMMAND ${MD3TOOLS_GZIP} -9 -n -c ${file} OUTPUT_FILE ${file}.gz COMMAND_ERROR_IS_FATAL ANY)
  endfunction()
  # The man pages, written by hand in man/, with the version put in.
  set(md3tools_man_pages "")
  foreach(program ${MD3TOOLS_PROGRAMS})
    configure_file(man/${program}.1 ${PROJECT_BINARY_DIR}/man/${program}.1 @ONLY)
    md3tools_gzip(${PROJECT_BINARY_DIR}/man/${program}.1)
    list(APPEND md3tools_man_pages ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  endforeach()
  install(FILES ${md3tools_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
  # The licence in Debian's machine-readable copyright format: its text
  # indented, each empty line a ".".
  file(READ LICENSE md3tools_licence)
  string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" md3tools_licence "${md3tools_licence}")
  string(REGEX REPLACE "\n+$" "" md3tools_licence "${md3tools_licence}")
  string(REPLACE "\n\n" "\n.\n" md3tools_licence "${md3tools_licence}")
  string(REPLACE "\n" "\n " MD3TOOLS_LICENSE_TEXT " ${md3tools_licence}")
  configure_file(cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
  # A native package's changelog in Debian's form, which points at
  # CHANGELOG.md; its date is the release's (that of the last release while
  # the next is not released yet).
  if(MD3TOOLS_RELEASE_DATE)
    set(MD3TOOLS_DEBIAN_CHANGE "md3tools ${MD3TOOLS_VERSION}, released ${MD3TOOLS_RELEASE_DATE}.")
    set(md3tools_date ${MD3TOOLS_RELEASE_DATE})
  else()
    set(MD3TOOLS_DEBIAN_CHANGE "md3tools ${PROJECT_VERSION}, not released yet.")
    file(STRINGS CHANGELOG.md md3tools_released REGEX "^## [0-9.]+ - [0-9-]+$" LIMIT_COUNT 1)
    string(REGEX REPLACE "^.* - " "" md3tools_date "${md3tools_released}")
  endif()
  string(REGEX REPLACE "-" ";" md3tools_ymd "${md3tools_date}")
  list(GET md3tools_ymd 0 md3tools_year)
  list(GET md3tools_ymd 1 md3tools_month)
  list(GET md3tools_ymd 2 md3tools_day)
  string(REGEX REPLACE "^0" "" md3tools_month "${md3tools_month}")
  string(REGEX REPLACE "^0" "" md3tools_day "${md3tools_day}")
  set(md3tools_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR md3tools_month_index "${md3tools_month} - 1")
  list(GET md3tools_months ${md3tools_month_index} md3tools_month_name)
  # The weekday, which the format wants, by Zeller's congruence.
  if(md3tools_month LESS 3)
    math(EXPR md3tools_m "${md3tools_month} + 12")
    math(EXPR md3tools_y "${md3tools_year} - 1")
  else()
    set(md3tools_m ${md3tools_month})
    set(md3tools_y ${md3tools_year})
  endif()
  math(EXPR md3tools_weekday "(${md3tools_day} + 13 * (${md3tools_m} + 1) / 5 + ${md3tools_y} % 100 \
                                + ${md3tools_y} % 100 / 4 + ${md3tools_y} / 400 + 5 * (${md3tools_y} / 100)) % 7")
  set(md3tools_weekdays Sat Sun Mon Tue Wed Thu Fri)
  list(GET md3tools_weekdays ${md3tools_weekday} md3tools_weekday_name)
  set(MD3TOOLS_DEBIAN_DATE
      "${md3tools_weekday_name}, ${md3tools_day} ${md3tools_month_name} ${md3tools_year} 12:00:00 +0000")
  configure_file(cmake/changelog.Debian.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  md3tools_gzip(${PROJECT_BINARY_DIR}/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${MD3TOOLS_DOC_DESTINATION} COMPONENT Tools)
endif()

# What a game's engine gets: the reader's header in include/md3tools/, the
# CMake package md3tools in lib/cmake/md3tools/ (find_package(md3tools),
# target md3tools::sidefile) and md3tools.pc in share/pkgconfig/. Both are
# relocatable: they find the header from where they lie, so an install under
# any prefix, the .deb under /usr and the unpacked .tar.gz all work.
# Further files of the package (a md3toolsFunctions.cmake, say) are added to
# MD3TOOLS_PACKAGE_FILES before this point: each is installed beside
# md3toolsConfig.cmake, which includes it.
include(CMakePackageConfigHelpers)
# md3tools_add_side_files: one build step per model.
list(APPEND MD3TOOLS_PACKAGE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/cmake/md3toolsFunctions.cmake)
set(MD3TOOLS_CMAKE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/md3tools)
# The reader is one header, the same for every architecture: its pkg-config
# file goes where such files go, share/pkgconfig.
set(MD3TOOLS_PKGCONFIG_DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)
install(FILES sidefile/include/md3tools/sidefile.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/md3tools
        COMPONENT Development)
install(TARGETS md3tools_sidefile_header EXPORT md3toolsTargets)
install(EXPORT md3toolsTargets NAMESPACE md3tools:: DESTINATION ${MD3TOOLS_CMAKE_DESTINATION}
        COMPONENT Development)
set(MD3TOOLS_PACKAGE_INCLUDES "")
foreach(file ${MD3TOOLS_PACKAGE_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND MD3TOOLS_PACKAGE_INCLUDES ${name})
endforeach()
configure_package_config_file(cmake/md3toolsConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/md3toolsConfig.cmake
                              INSTALL_DESTINATION ${MD3TOOLS_CMAKE_DESTINATION})
# The header reads the same files on every word size and system.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/md3toolsConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/md3toolsConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/md3toolsConfigVersion.cmake
              ${MD3TOOLS_PACKAGE_FILES} DESTINATION ${MD3TOOLS_CMAKE_DESTINATION} COMPONENT Development)
# md3tools.pc names its prefix by its own folder (${pcfiledir}), which
# pkg-config works out wherever the file lies.
file(RELATIVE_PATH MD3TOOLS_PC_TO_PREFIX /prefix/${MD3TOOLS_PKGCONFIG_DESTINATION} /prefix)
configure_file(cmake/md3tools.pc.in ${CMAKE_CURRENT_BINARY_DIR}/md3tools.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/md3tools.pc DESTINATION ${MD3TOOLS_PKGCONFIG_DESTINATION}
        COMPONENT Development)
