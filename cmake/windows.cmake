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

# The export descriptions: for the link (EBBON_DLL_DEF) and for the import
# libraries, also installed as ebbon.def (EBBON_IMPORT_DEF).  The 32-bit
# DLL exports its stdcall function under two names and needs a separate
# description for the imports (cmake/windows_dll.cmake); the 64-bit one has
# one name, and one description serves all three.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(EBBON_DLL_DEF ${PROJECT_SOURCE_DIR}/src/entry/ebbon_x64.def)
  set(EBBON_IMPORT_DEF ${EBBON_DLL_DEF})
  set(EBBON_DLLTOOL_MACHINE i386:x86-64)
else()
  set(EBBON_DLL_DEF ${PROJECT_SOURCE_DIR}/src/entry/ebbon.def)
  set(EBBON_IMPORT_DEF ${PROJECT_SOURCE_DIR}/src/entry/ebbon_import.def)
  set(EBBON_DLLTOOL_MACHINE i386)
endif()
