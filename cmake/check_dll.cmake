# cmake -DOBJDUMP=<objdump> -DDLL=<ebbon.dll> -DBITS=<32|64> -P check_dll.cmake
#
# Checks the built DLL from the outside, as the PE file says:
#   - the PE format of its target (pei-i386 for 32 bits, pei-x86-64 for 64);
#   - 32-bit: exactly two exports, "ebbon" at ordinal 1 and "_ebbon@20" at
#     ordinal 2, at the same address; 64-bit: exactly one, "ebbon" at
#     ordinal 1;
#   - imports from KERNEL32.dll and msvcrt.dll only;
#   - 32-bit: the exported function returns with "ret $0x14" (stdcall: the
#     callee removes its 20 bytes of arguments) and never with a plain "ret";
#     64-bit: with a plain "ret" (the caller owns the stack arguments).
if(BITS EQUAL 64)
  set(want_format pei-x86-64)
  set(want_ordinals "1")
  set(want_names "ebbon@1")
  set(want_return "retq? *")
else()
  set(want_format pei-i386)
  set(want_ordinals "1;2")
  set(want_names "_ebbon@20@2;ebbon@1")
  set(want_return "ret +\\$0x14")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed: ${rc}")
endif()
set(errors "")

if(NOT headers MATCHES "file format ${want_format}\n")
  string(REGEX MATCH "file format [^\n]*" format "${headers}")
  string(APPEND errors "${DLL} is '${format}', want 'file format ${want_format}'\n")
endif()

# Imports.
string(REGEX MATCHALL "DLL Name: [^\n]*" import_lines "${headers}")
set(imports "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "DLL Name: *" "" name "${line}")
  list(APPEND imports "${name}")
endforeach()
list(SORT imports)
message(STATUS "imports: ${imports}")
if(NOT imports STREQUAL "KERNEL32.dll;msvcrt.dll")
  string(APPEND errors "imports are '${imports}', want 'KERNEL32.dll;msvcrt.dll'\n")
endif()

# Exports: the address table ("[   0] +base[   1] 14b0 Export RVA") and the
# name table ("[   0] ebbon", the number being the ordinal minus the base).
if(NOT headers MATCHES "Ordinal Base[ \t]+1\n")
  string(APPEND errors "export ordinal base is not 1\n")
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\] +[0-9a-f]+ Export RVA"
  address_lines "${headers}")
set(ordinals "")
set(rvas "")
foreach(line IN LISTS address_lines)
  string(REGEX MATCH "base\\[ *([0-9]+)\\] +([0-9a-f]+)" _ "${line}")
  list(APPEND ordinals "${CMAKE_MATCH_1}")
  list(APPEND rvas "${CMAKE_MATCH_2}")
endforeach()
message(STATUS "export ordinals: ${ordinals}, addresses (RVA): ${rvas}")
list(LENGTH rvas rva_count)
list(REMOVE_DUPLICATES rvas)
list(LENGTH rvas distinct_rvas)
if(NOT ordinals STREQUAL want_ordinals OR NOT distinct_rvas EQUAL 1)
  string(APPEND errors "export address table is ordinals '${ordinals}' at "
    "'${rvas}', want ordinals '${want_ordinals}' at one address\n")
endif()
string(FIND "${headers}" "[Ordinal/Name Pointer] Table" at)
set(names "")
if(at GREATER -1)
  string(SUBSTRING "${headers}" ${at} -1 name_part)
  string(REGEX MATCH "Table\n([^\n]+\n)+" name_block "${name_part}")
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" name_lines "${name_block}")
  foreach(line IN LISTS name_lines)
    string(REGEX MATCH "\\[ *([0-9]+)\\] (.+)" _ "${line}")
    math(EXPR ordinal "${CMAKE_MATCH_1} + 1")
    list(APPEND names "${CMAKE_MATCH_2}@${ordinal}")
  endforeach()
endif()
list(SORT names)
message(STATUS "export names: ${names}")
if(NOT names STREQUAL want_names)
  string(APPEND errors "export names@ordinals are '${names}', want '${want_names}'\n")
endif()

# The exported function's returns.
string(REGEX MATCH "ImageBase[ \t]+([0-9a-f]+)" _ "${headers}")
set(image_base "${CMAKE_MATCH_1}")
if(distinct_rvas EQUAL 1 AND image_base)
  math(EXPR address "0x${image_base} + 0x${rvas}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${address}" 2 -1 address)
  string(TOLOWER "${address}" address)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${DLL}
    OUTPUT_VARIABLE code RESULT_VARIABLE rc)
  string(REGEX MATCH "\n0*${address} <[^\n]*>:\n([^\n]+\n)+" body "${code}")
  if(NOT body)
    string(APPEND errors "no disassembly at the export's address ${address}\n")
  else()
    string(REGEX MATCHALL "\tret[^\n]*" returns "${body}")
    string(REGEX MATCH "<[^\n]*>" function_name "${body}")
    message(STATUS "returns of ${function_name} at ${address}: ${returns}")
    foreach(r IN LISTS returns)
      if(NOT r MATCHES "${want_return}$")
        string(APPEND errors "the export returns with '${r}', want one matching '${want_return}'\n")
      endif()
    endforeach()
    if(NOT returns)
      string(APPEND errors "no return found in the export's code\n")
    endif()
  endif()
endif()

file(SIZE ${DLL} size)
message(STATUS "size of ${DLL}: ${size} bytes")
if(errors)
  message(FATAL_ERROR "${errors}")
endif()
