# 64-bit Windows programs and tests with Debian's mingw-w64 cross compiler:
#   cmake -S . -B build/windows-x64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake
# Where wine64 starts, ctest runs the tests through it.
set(MINGW_TRIPLET x86_64-w64-mingw32)

# Debian 12 does not put wine64 on PATH.
find_program(MD3TOOLS_WINE64 NAMES wine64 PATHS /usr/lib/wine)
set(MD3TOOLS_WINE_LOADER ${MD3TOOLS_WINE64})
set(MD3TOOLS_WINE_PACKAGES "apt-get install wine64")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
