# Cross-build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu,
# tested under qemu-user:
#
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   cmake --build build/arm64
#
# Test programs run under qemu-aarch64 (the CMAKE_CROSSCOMPILING_EMULATOR
# below), which takes the target's loader and libraries from
# /usr/aarch64-linux-gnu, so ctest in the build tree runs them here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(EBBON_TARGET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${EBBON_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${EBBON_TARGET}-g++)

# GCC contracts a*b+c into one fused multiply-add on aarch64 unless told
# not to; no code of this build may, the tests and hosts included, so that
# they compute as the module does.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

set(CMAKE_FIND_ROOT_PATH /usr/${EBBON_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(EBBON_QEMU qemu-aarch64)
if(EBBON_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${EBBON_QEMU} -L /usr/${EBBON_TARGET})
endif()
