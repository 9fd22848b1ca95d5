# The module computes its sines, cosines and arc tangents itself: no object
# of it may refer to the platform's trigonometric functions, and the linked
# library may neither import them nor carry a copy of them.  In a Windows
# DLL, which carries its runtime, the code is also searched for x87
# instructions: only the runtime's reset of the x87 unit is allowed.
#
# The 32-bit DLL's objects (X87=32) are compiled without x87 (-mno-80387),
# so they return a double in EDX:EAX or XMM0, where a function compiled
# with the usual convention returns it in st(0).  So they may call nothing
# outside the module but the functions listed in foreign_allowed, none of
# which returns a floating-point value.
#
#   cmake -DNM=nm -DOBJECTS="a.o|b.o" -DLIBRARY=libebbon.so
#         [-DOBJDUMP=objdump -DX87=32|64] -P no_platform_math.cmake
#
# OBJECTS is the module's object files (those the library is linked from)
# joined by "|".

# sin, cos, tan, their inverses and hyperbolic forms, atan2, sincos, with
# the f and l variants and the library's internal forms (__sin_fma,
# __ieee754_atan2, ...), and the leading underscore of 32-bit Windows.
set(trig_regex "^_*(ieee754_)?(a?(sin|cos|tan)h?|atan2|sincos)[fl]?(_[a-z0-9]+)?(@@?[A-Z0-9_.]+)?$")

set(failures "")

function(check_symbols what)
  # ARGN: the output of nm, one symbol a line ("U name" or "addr T name").
  foreach(line IN LISTS ARGN)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "^.* " "" name "${line}")
    if(name MATCHES "${trig_regex}")
      list(APPEND failures "${what}: ${line}")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

function(nm_lines out)
  execute_process(COMMAND ${NM} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${ARGN} failed: ${err}")
  endif()
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" objects "${OBJECTS}")
list(LENGTH objects object_count)
if(object_count LESS 10)
  message(FATAL_ERROR "expected the module's objects, got: ${OBJECTS}")
endif()
# The stack probe of large frames and memmove, with the leading underscore
# of 32-bit Windows; the module's own symbols are in namespace eb (_ZN2eb).
set(foreign_allowed "^_+(chkstk_ms|memmove|memcpy|memset)$")
foreach(object IN LISTS objects)
  nm_lines(lines --undefined-only ${object})
  get_filename_component(name ${object} NAME)
  check_symbols("${name} refers to" ${lines})
  if(X87 EQUAL 32)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(REGEX REPLACE "^.* " "" symbol "${line}")
      if(symbol AND NOT symbol MATCHES "^__ZN2eb" AND NOT symbol MATCHES "${foreign_allowed}")
        list(APPEND failures "${name} calls ${symbol}, outside the module, in the DLL's convention")
      endif()
    endforeach()
  endif()
endforeach()

# The library: what it imports, and for a static runtime what it holds.
nm_lines(lines ${LIBRARY})
check_symbols("the library has" ${lines})
if(NOT WIN32_LIBRARY)
  nm_lines(lines -D --undefined-only ${LIBRARY})
  check_symbols("the library imports" ${lines})
endif()

if(X87)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY}
    OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d ${LIBRARY} failed")
  endif()
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(function "")
  set(resets 0)
  foreach(line IN LISTS text)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(function "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *[0-9a-f]+:\t(f[a-z0-9]*)")
      # Every x87 mnemonic begins with f; no SSE or integer one does.
      set(mnemonic "${CMAKE_MATCH_1}")
      if(mnemonic STREQUAL "fninit" AND function MATCHES "^__?fpreset$")
        # The runtime's _fpreset, which its TLS callback runs for each new
        # thread of the host: no code of the module calls it.
        math(EXPR resets "${resets} + 1")
      else()
        list(APPEND failures "x87 instruction in ${function}: ${line}")
      endif()
    endif()
  endforeach()
  message(STATUS "x87: ${resets} fninit in _fpreset, nothing else")
endif()

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "platform math in the module:\n  ${failures}")
endif()
message(STATUS "${object_count} objects and ${LIBRARY}: no platform trigonometry")
