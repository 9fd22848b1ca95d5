# The Windows DLL: ebbon.dll with exactly the exports of its .def file
# (cmake/windows.cmake picks it).  32-bit: "ebbon" at ordinal 1 and
# "_ebbon@20" at ordinal 2, the same stdcall function; 64-bit: "ebbon" at
# ordinal 1.  Included from src/CMakeLists.txt, where the target `ebbon` is
# made.
#
# Outputs, all in <build>/bin:
#   ebbon.dll         the module
#   libebbon.dll.a    import library for mingw (GNU ld)
#   ebbon.lib         import library for MSVC-style linkers (link.exe, lld-link)
#   ebbon_import.def  the description both import libraries are made from

set_target_properties(ebbon PROPERTIES
  PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The export list comes only from the .def file: no dllexport in the source,
# so the linker exports nothing of its own accord (no runtime symbols), and
# no --kill-at, which would add undecorated aliases.  No time stamp, so the
# same sources give the same DLL.  The debug information that the static
# runtime libraries bring (some 60 KB) is dropped; the symbol table stays.
target_link_options(ebbon PRIVATE
  ${EBBON_DLL_DEF}
  -Wl,--no-insert-timestamp
  -Wl,--strip-debug)
set_property(TARGET ebbon APPEND PROPERTY LINK_DEPENDS ${EBBON_DLL_DEF})

# The import library that ld writes beside the 32-bit DLL names the symbols
# after the exports (_ebbon and __ebbon@20), while a stdcall caller asks for
# _ebbon@20.  Both import libraries are therefore made again from a .def that
# lists the decorated name; -k makes the import go by the name "ebbon".  The
# 64-bit ones are made the same way, from the one .def, where -k changes
# nothing.
find_program(EBBON_LLVM_DLLTOOL
  NAMES llvm-dlltool llvm-dlltool-19 llvm-dlltool-18 llvm-dlltool-17
        llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
if(NOT EBBON_LLVM_DLLTOOL)
  message(FATAL_ERROR "llvm-dlltool not found; it makes ebbon.lib "
    "(Debian: apt-get install llvm)")
endif()
if(NOT CMAKE_DLLTOOL)
  message(FATAL_ERROR "dlltool not found; it makes libebbon.dll.a")
endif()
add_custom_command(TARGET ebbon POST_BUILD
  COMMAND ${CMAKE_DLLTOOL} -k -d ${EBBON_IMPORT_DEF} -D ebbon.dll
          -l $<TARGET_LINKER_FILE:ebbon>
  COMMAND ${EBBON_LLVM_DLLTOOL} -m ${EBBON_DLLTOOL_MACHINE} -k -d ${EBBON_IMPORT_DEF} -D ebbon.dll
          -l $<TARGET_LINKER_FILE_DIR:ebbon>/ebbon.lib
  COMMAND ${CMAKE_COMMAND} -E copy ${EBBON_IMPORT_DEF}
          $<TARGET_LINKER_FILE_DIR:ebbon>/ebbon_import.def
  COMMENT "Import libraries libebbon.dll.a and ebbon.lib"
  VERBATIM)
set_property(TARGET ebbon APPEND PROPERTY ADDITIONAL_CLEAN_FILES
  ${CMAKE_BINARY_DIR}/bin/ebbon.lib ${CMAKE_BINARY_DIR}/bin/ebbon_import.def)

