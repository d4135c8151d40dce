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

# Where the loader starts on this machine, the test programs run under it
# (ctest runs them, through cmake/wine-run) in a wine prefix of the build's
# own: by default wine-prefix in the build folder. Whether it starts is found
# by starting it (cmake/wine-check), at every configure: a machine can have
# wine32 installed and still be unable to start 32-bit programs. Where it
# does not start, the tests are left out and MD3TOOLS_NO_EMULATOR_REASON says
# why (see CMakeLists.txt); the programs and their package are built as ever.
# The try_compile projects that CMake makes while it configures run nothing,
# so the check is left out of them.
set(MD3TOOLS_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
    "Wine prefix in which the tests run the Windows programs (made on first use)")
get_property(md3tools_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT md3tools_in_try_compile)
  unset(CMAKE_CROSSCOMPILING_EMULATOR)
  if(MD3TOOLS_WINE_LOADER)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-check ${MD3TOOLS_WINE_LOADER}
                    RESULT_VARIABLE md3tools_wine_status OUTPUT_VARIABLE md3tools_wine_answer
                    ERROR_VARIABLE md3tools_wine_answer OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 60)
    if(md3tools_wine_status EQUAL 0)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${MD3TOOLS_WINE_LOADER}
                                        ${MD3TOOLS_WINE_PREFIX})
    else()
      set(MD3TOOLS_NO_EMULATOR_REASON "${md3tools_wine_answer}")
    endif()
  else()
    set(MD3TOOLS_NO_EMULATOR_REASON "wine is not installed: ${MD3TOOLS_WINE_PACKAGES}")
  endif()
endif()
