# The native programs and their tests built for 32-bit x86 Linux, statically
# linked: the same code as the native build with a 32-bit size_t, long and
# pointer, as the shipped 32-bit Windows programs have them. Its tests are
# those of the native build, the cases that exist only in 32 bits included.
#   cmake --preset linux-x86
# Needs gcc-multilib and g++-multilib. The test programs, and the tools they
# start, run as they are where this machine starts 32-bit programs, and under
# qemu-i386 (package qemu-user), a user-mode emulator, where it cannot.
# Whether it can is found by starting one (cmake/x86-check) at every
# configure; MD3TOOLS_NO_32BIT=1 says it cannot, so that the emulated run can
# be tried on any machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Floating point in SSE2 registers, as every 64-bit build does it: the x87
# unit's wider registers would round some of sideview's coordinates
# otherwise than the 64-bit programs, against which this build's outputs are
# compared.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
# Static, so that a program needs no 32-bit shared libraries at run time, and
# qemu-i386 none of its own to find them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")

# The answer and the emulator are found again at every configure (not in the
# try_compile projects that CMake makes meanwhile, which run nothing).
get_property(md3tools_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT md3tools_in_try_compile)
  unset(CMAKE_CROSSCOMPILING_EMULATOR)
  unset(MD3TOOLS_RUNS_HERE)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/x86-check ${CMAKE_CXX_COMPILER}
                  RESULT_VARIABLE md3tools_x86_status OUTPUT_VARIABLE md3tools_x86_answer
                  ERROR_VARIABLE md3tools_x86_answer OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 60)
  if(md3tools_x86_status EQUAL 0)
    # CMakeLists.txt keeps the tests of a cross build whose programs start here.
    set(MD3TOOLS_RUNS_HERE ON)
    message(STATUS "32-bit programs: started as they are (${md3tools_x86_answer})")
  else()
    find_program(MD3TOOLS_QEMU_I386 qemu-i386)
    if(MD3TOOLS_QEMU_I386)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${MD3TOOLS_QEMU_I386})
      message(STATUS "32-bit programs: under ${MD3TOOLS_QEMU_I386}, as ${md3tools_x86_answer}")
    else()
      set(MD3TOOLS_NO_EMULATOR_REASON
          "${md3tools_x86_answer}, and qemu-i386 is not installed (apt-get install qemu-user)")
    endif()
  endif()
endif()
