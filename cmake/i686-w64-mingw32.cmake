# Cross-build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686):
#
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
#   cmake --build build/win32
set(CMAKE_SYSTEM_PROCESSOR i686)
set(EBBON_MINGW_PREFIX i686-w64-mingw32)
set(EBBON_WINE_NAMES wine)

# Doubles in SSE2 registers, never in x87 ones, for all code of the build:
# the module, the tests and the hosts compute alike.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
