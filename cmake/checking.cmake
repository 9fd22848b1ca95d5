# Checking builds, for clang.
#
#   EBBON_SANITIZE  every target built with AddressSanitizer and
#                   UndefinedBehaviorSanitizer (float-cast-overflow included),
#                   recovery off: the first finding ends the process with a
#                   non-zero status.  The module keeps its exact flags; the
#                   sanitizers change no floating-point result.
#   EBBON_FUZZ      also the libFuzzer coverage instrumentation and the fuzz
#                   harnesses in tests/fuzz (implies EBBON_SANITIZE).
#
# The sanitizer runtimes are linked into executables only, so a shared
# library built this way has undefined references to them by design; the
# module's build drops -Wl,--no-undefined when EBBON_SANITIZE is on.
option(EBBON_SANITIZE "Build with ASan and UBSan, recovery off (clang)" OFF)
option(EBBON_FUZZ "Build the libFuzzer harnesses (clang; implies EBBON_SANITIZE)" OFF)

if(EBBON_FUZZ)
  set(EBBON_SANITIZE ON CACHE BOOL "Build with ASan and UBSan, recovery off (clang)" FORCE)
endif()

if(EBBON_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "EBBON_SANITIZE and EBBON_FUZZ need clang (CXX=clang++ CC=clang)")
  endif()
  set(EBBON_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g)
  add_compile_options(${EBBON_SANITIZER_FLAGS})
  add_link_options(${EBBON_SANITIZER_FLAGS})
endif()

if(EBBON_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
