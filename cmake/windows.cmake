# Settings of every Windows build, before any target is made.
#
# The C and C++ runtimes are linked in statically, so the DLL and each test
# program import only the system's own DLLs (KERNEL32.dll, msvcrt.dll) and run
# on a bare Windows or wine without the compiler's runtime DLLs beside them.
if(MINGW)
  add_link_options(-static)
endif()

# The DLL and the programs in one folder: Windows looks for a program's DLLs
# in the program's own folder first.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
