# The part of the mingw-w64 toolchain files that both word sizes share;
# MINGW_TRIPLET names the compiler, MD3TOOLS_WINE_LOADER the wine loader that
# runs the programs (found by the toolchain file, empty when missing) and
# MD3TOOLS_WINE_PACKAGES how to install it.
set(CMAKE_SYSTEM_NAME Windows)
# The compilers with the POSIX thread model: GoogleTest needs std::mutex,
# which the win32 thread model of GCC 12 lacks. Both word sizes use the same
# one, so the tested 64-bit build and the shipped 32-bit one share a runtime.
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked, so the .exe files need no DLL beyond those of Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Where wine is installed, the test programs run under it (ctest, and test
# discovery at build time), through cmake/wine-run, in a wine prefix of the
# build's own: by default wine-prefix in the build folder. Without wine the
# tests are left out (see CMakeLists.txt).
set(MD3TOOLS_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
    "Wine prefix in which the tests run the Windows programs (made on first use)")
if(MD3TOOLS_WINE_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${MD3TOOLS_WINE_LOADER}
                                    ${MD3TOOLS_WINE_PREFIX})
else()
  set(MD3TOOLS_EMULATOR_HINT "install wine: ${MD3TOOLS_WINE_PACKAGES}")
endif()
