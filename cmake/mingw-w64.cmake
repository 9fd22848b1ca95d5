# The part both Windows toolchain files share, included by them after they
# set EBBON_MINGW_PREFIX (i686-w64-mingw32 or x86_64-w64-mingw32) and
# EBBON_WINE_NAMES (the wine loader that runs the target's programs).
#
# The compilers of the posix thread model: googletest needs std::mutex,
# which GCC 12's win32 thread model lacks.  The module uses no threads, and
# with the runtimes linked statically the DLL imports nothing more.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${EBBON_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EBBON_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${EBBON_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${EBBON_MINGW_PREFIX}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${EBBON_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under wine (the emulator below), so ctest in the build
# tree runs the Windows binaries on this machine, in the wine prefix that
# WINEPREFIX names.
find_program(EBBON_WINE NAMES ${EBBON_WINE_NAMES} PATHS /usr/lib/wine)
if(EBBON_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${EBBON_WINE})
endif()
