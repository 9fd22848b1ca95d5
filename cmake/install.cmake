# Install rules: the header, the shared library with its SONAME links, a
# CMake package (find_package(ebbon CONFIG) -> ebbon::ebbon) and ebbon.pc,
# all in the GNUInstallDirs places.  Both package descriptions locate the
# prefix relative to their own folder, so `cmake --install --prefix DIR`
# gives a working copy under any DIR.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(EBBON_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ebbon)

install(TARGETS ebbon EXPORT ebbon-targets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/ebbon.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The command-line host `ebbon`, where it is built (not in the cross
# build), to bin/, and its manual page to share/man/man1/.  The program
# holds the module itself (ebbon_core), so it needs neither the installed
# library nor a run path to it.
if(TARGET ebbon_cli)
  install(TARGETS ebbon_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The server that `ebbon serve` runs, beside it (where it is built).
  if(TARGET ebbon_serve)
    install(TARGETS ebbon_serve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  # Its manual page, where help2man made one (cli/CMakeLists.txt).
  if(TARGET ebbon_man)
    install(FILES ${PROJECT_BINARY_DIR}/cli/ebbon.1
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

install(EXPORT ebbon-targets
  NAMESPACE ebbon::
  DESTINATION ${EBBON_CMAKE_DIR})
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/ebbon-config.cmake.in
  ${PROJECT_BINARY_DIR}/ebbon-config.cmake
  INSTALL_DESTINATION ${EBBON_CMAKE_DIR})
# A host asking for 1.x accepts any 1.y.z with y.z at least what it asked
# for; a different major version is never accepted.  Nor is a package made
# for another system: the pointer size, which the basic check compares,
# would let a 64-bit Linux build take the 64-bit DLL's package.  The system
# check comes first, since the basic one returns early in some cases.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/ebbon-config-version-basic.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
file(READ ${PROJECT_BINARY_DIR}/ebbon-config-version-basic.cmake _ebbon_version_basic)
file(WRITE ${PROJECT_BINARY_DIR}/ebbon-config-version.cmake
"# The package is built for ${CMAKE_SYSTEM_NAME}: no build for another system takes it.
if(NOT CMAKE_SYSTEM_NAME STREQUAL \"${CMAKE_SYSTEM_NAME}\")
  set(PACKAGE_VERSION \"${PROJECT_VERSION} (${CMAKE_SYSTEM_NAME})\")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
  return()
endif()

${_ebbon_version_basic}")
install(FILES
  ${PROJECT_BINARY_DIR}/ebbon-config.cmake
  ${PROJECT_BINARY_DIR}/ebbon-config-version.cmake
  DESTINATION ${EBBON_CMAKE_DIR})

# ebbon.pc: prefix=${pcfiledir}/<back to the prefix>, unless the install
# directories were given as absolute paths, which are then kept as they are.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(EBBON_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _ebbon_up
    "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig"
    "${CMAKE_INSTALL_PREFIX}")
  string(REGEX REPLACE "/$" "" _ebbon_up "${_ebbon_up}")
  set(EBBON_PC_PREFIX "\${pcfiledir}/${_ebbon_up}")
endif()
foreach(_ebbon_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_ebbon_dir}}")
    set(EBBON_PC_${_ebbon_dir} "${CMAKE_INSTALL_${_ebbon_dir}}")
  else()
    set(EBBON_PC_${_ebbon_dir} "\${prefix}/${CMAKE_INSTALL_${_ebbon_dir}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/ebbon.pc.in
  ${PROJECT_BINARY_DIR}/ebbon.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ebbon.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Windows DLL (32- or 64-bit): ebbon.dll goes to bin/ and its mingw
# import library libebbon.dll.a to lib/ (the rules above); beside it the
# MSVC-style import library ebbon.lib and ebbon.def, the description both
# import libraries are made from.
if(WIN32)
  install(FILES $<TARGET_LINKER_FILE_DIR:ebbon>/ebbon.lib
    DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${EBBON_IMPORT_DEF}
    DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME ebbon.def)
endif()
