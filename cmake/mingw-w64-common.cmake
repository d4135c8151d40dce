# The part of the mingw-w64 toolchain files that both word sizes share;
# MINGW_TRIPLET names the compiler.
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
