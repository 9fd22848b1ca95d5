# Build of the module for WebAssembly with clang's own wasm32 target and
# lld's wasm-ld (Debian's clang and lld), and of the npm package in js/:
#
#   cmake -S . -B build/wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32.cmake
#   cmake --build build/wasm        # build/wasm/package: the package, tests included
#
# The module needs no C library: the two routines it calls, memcpy and
# memset, are in js/wasm/glue.cpp, and ebbon.wasm is linked with -nostdlib.
# Only a test program, the writer of the 214 station-days' outputs, links
# Debian's wasi-libc (a WASI program that Node runs).  The C and
# C++ standard headers it includes (<cstdint>, <bit>, <cmath> for the
# builtins) are those of Debian's wasi-libc and libc++-14-dev-wasm32, hence
# the wasm32-wasi target; the module imports nothing from WASI or anything
# else.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_AR llvm-ar CACHE FILEPATH "archiver of wasm objects")
set(CMAKE_RANLIB llvm-ranlib CACHE FILEPATH "index of wasm archives")

# As every build: no fused multiply-add, for the module and its glue alike.
# No exceptions and no run-time type information: nothing here throws, and
# no C++ runtime is linked.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off -fno-exceptions -fno-rtti -fno-threadsafe-statics")

# The compiler checks build a static library: there is no C library to
# link a test program with.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
