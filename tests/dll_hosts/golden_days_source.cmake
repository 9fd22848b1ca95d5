# cmake -DIN=days.jsonl -DOUT=golden_days_data.c -P golden_days_source.cmake
#
# Turns the golden station-days (one JSON object a line: date, the station
# block's five inputs, 60 amplitudes, 60 phase lags, sunrise, sunset and
# 1440 heights, every float as the 8 hex digits of its bits) into a C table
# of struct golden_day (golden_days.h), so that a test program holds its
# reference data and needs no file at run time (under wine or qemu too).
file(STRINGS "${IN}" lines)
set(body "")
set(count 0)
# The bit patterns of one array-valued key, as C literals.
function(hex_words line key out)
  if(NOT line MATCHES "\"${key}\": \\[([^]]*)\\]")
    message(FATAL_ERROR "${IN}: line ${count} has no array \"${key}\"")
  endif()
  string(REGEX REPLACE "\"([0-9a-f]+)\"" "0x\\1u" words "${CMAKE_MATCH_1}")
  set(${out} "${words}" PARENT_SCOPE)
endfunction()
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "\"case\": ([0-9]+)")
    message(FATAL_ERROR "${IN}: line ${count} has no case number")
  endif()
  set(case ${CMAKE_MATCH_1})
  if(NOT line MATCHES "\"note\": \"([^\"]*)\"")
    message(FATAL_ERROR "${IN}: case ${case} has no note")
  endif()
  set(note "${CMAKE_MATCH_1}")
  if(NOT line MATCHES "\"date\": \\[(-?[0-9]+), (-?[0-9]+), (-?[0-9]+)\\]")
    message(FATAL_ERROR "${IN}: case ${case} has no date")
  endif()
  set(date "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}")
  foreach(key sunrise sunset)
    if(NOT line MATCHES "\"${key}\": \"([0-9a-f]+)\"")
      message(FATAL_ERROR "${IN}: case ${case} has no ${key}")
    endif()
    set(${key} "0x${CMAKE_MATCH_1}u")
  endforeach()
  hex_words("${line}" station station)
  hex_words("${line}" amplitudes amplitudes)
  hex_words("${line}" phase_lags phase_lags)
  hex_words("${line}" heights heights)
  string(APPEND body "    {${case}, \"${note}\", {${date}},\n     {${station}},\n"
    "     {${amplitudes}},\n     {${phase_lags}},\n     ${sunrise}, ${sunset},\n     {${heights}}},\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUT}.tmp"
  "/* Made by tests/dll_hosts/golden_days_source.cmake from tests/data/golden/days.jsonl; do not edit. */\n"
  "#include \"golden_days.h\"\n\n"
  "const int golden_day_count = ${count};\n\n"
  "const struct golden_day golden_days[${count}] = {\n${body}};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
