# cmake -DFILE=ebbon_linux_outputs.txt -DDIGEST=linux_outputs.sha256 -P check_digest.cmake
#
# Passes when the SHA-256 of FILE is the one recorded in DIGEST (a line of
# sha256sum's format: 64 hex digits, two spaces, the file's name).  The
# outputs of every station-day of station_days.c are fixed by it: a change
# of any bit fails here and must be made on purpose, by recording the new
# digest (the message says how) and noting the change of results in
# CHANGELOG.md.
file(SHA256 "${FILE}" got)
get_filename_component(dir "${FILE}" DIRECTORY)
get_filename_component(name "${FILE}" NAME)
file(STRINGS "${DIGEST}" recorded REGEX "^[0-9a-f]+  ")
list(GET recorded 0 recorded)
string(REGEX REPLACE " .*" "" want "${recorded}")
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the outputs changed:\n"
    "  got  ${got}  ${FILE}\n"
    "  want ${want}  (${DIGEST})\n"
    "If the change of results is meant, record it:\n"
    "  (cd ${dir} && sha256sum ${name}) > ${DIGEST}\n"
    "and say in CHANGELOG.md what changed and why.")
endif()
message(STATUS "outputs digest ${got}: as recorded")
