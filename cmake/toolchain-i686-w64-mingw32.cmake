# 32-bit Windows console programs with Debian's mingw-w64 cross compiler:
#   cmake -S . -B build/windows-x86 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# Where wine32's loader starts, ctest runs the tests through it.
set(MINGW_TRIPLET i686-w64-mingw32)

# Debian's 32-bit loader. /usr/bin/wine is a script that falls back on
# wine64 when wine32 is missing, which cannot run 32-bit programs.
find_program(MD3TOOLS_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
set(MD3TOOLS_WINE_LOADER ${MD3TOOLS_WINE32})
set(MD3TOOLS_WINE_PACKAGES
    "dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
