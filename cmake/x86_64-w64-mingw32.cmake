# Cross-build for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64), tested under Debian's wine64:
#
#   cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
#   cmake --build build/win64
#
# On x86-64 doubles are computed in SSE2 registers by default (x87 only for
# long double, which the module does not use), so no flag is needed for it.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(EBBON_MINGW_PREFIX x86_64-w64-mingw32)
# Debian's wine64 puts its loader in /usr/lib/wine; `wine` hands a 64-bit
# program to it as well.
set(EBBON_WINE_NAMES wine64 wine)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
