# Cross-build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686):
#
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
#   cmake --build build/win32
#
# Test programs run under wine (the CMAKE_CROSSCOMPILING_EMULATOR below), so
# ctest in the build tree runs the Windows binaries on this machine, in the
# wine prefix that WINEPREFIX names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The compilers of the posix thread model: googletest needs std::mutex,
# which GCC 12's win32 thread model lacks.  The module uses no threads, and
# with the runtimes linked statically the DLL imports nothing more.
set(EBBON_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${EBBON_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EBBON_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${EBBON_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${EBBON_MINGW_PREFIX}-dlltool)

# Doubles in SSE2 registers, never in x87 ones, for all code of the build:
# the module, the tests and the hosts compute alike.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${EBBON_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(EBBON_WINE wine)
if(EBBON_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${EBBON_WINE})
endif()
