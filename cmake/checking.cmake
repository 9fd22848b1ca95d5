# Checking builds, for clang.
#
#   EBBON_SANITIZE       every target built with AddressSanitizer and
#                        UndefinedBehaviorSanitizer (float-cast-overflow
#                        included), recovery off: the first finding ends the
#                        process with a non-zero status.  The module keeps its
#                        exact flags; the sanitizers change no result.
#   EBBON_FUZZ           also libFuzzer's coverage instrumentation and the
#                        fuzz harness in tests/fuzz; implies EBBON_SANITIZE.
#   EBBON_FUZZ_COVERAGE  with EBBON_FUZZ: source-based coverage instead of
#                        the sanitizers, for a coverage report of a corpus.
#   EBBON_TSAN           every target built with ThreadSanitizer, for the
#                        test of calls from several threads at once
#                        (ebbon_threads_test); not with EBBON_SANITIZE.
#
# The sanitizer runtimes are linked into executables only, so a shared
# library built this way has undefined references to them by design; the
# module's build drops -Wl,--no-undefined when EBBON_SANITIZE is on.
option(EBBON_SANITIZE "Build with ASan and UBSan, recovery off (clang)" OFF)
option(EBBON_FUZZ "Build the libFuzzer harness (clang; implies EBBON_SANITIZE)" OFF)
option(EBBON_FUZZ_COVERAGE "With EBBON_FUZZ: source coverage instead of sanitizers" OFF)
option(EBBON_TSAN "Build with ThreadSanitizer (clang)" OFF)

if(EBBON_FUZZ AND NOT EBBON_FUZZ_COVERAGE)
  set(EBBON_SANITIZE ON)
endif()

if(EBBON_SANITIZE OR EBBON_FUZZ OR EBBON_TSAN)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "EBBON_SANITIZE, EBBON_FUZZ and EBBON_TSAN need clang (CC=clang CXX=clang++)")
  endif()
endif()
if(EBBON_TSAN AND EBBON_SANITIZE)
  message(FATAL_ERROR "EBBON_TSAN and EBBON_SANITIZE are separate builds")
endif()

if(EBBON_TSAN)
  add_compile_options(-fsanitize=thread -g)
  add_link_options(-fsanitize=thread)
endif()

if(EBBON_SANITIZE)
  set(EBBON_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g)
  add_compile_options(${EBBON_SANITIZER_FLAGS})
  add_link_options(${EBBON_SANITIZER_FLAGS})
  # A C program linking the sanitized C++ library needs the sanitizers' C++
  # runtime too (UBSan's check of calls through function pointers lives
  # there), and with it the C++ standard library.
  add_link_options($<$<LINK_LANGUAGE:C>:-fsanitize-link-c++-runtime>
                   $<$<LINK_LANGUAGE:C>:-lstdc++>)
endif()

if(EBBON_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(EBBON_FUZZ_COVERAGE)
    add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
    add_link_options(-fprofile-instr-generate)
  endif()
endif()
