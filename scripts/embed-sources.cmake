# Writes a C++ file that holds the host-language sources of one folder as a
# table of { file name, text }, so the dosgfx program carries the library's
# procedures and the demonstration with it.
#
#   cmake -DOUTPUT=file.cpp -DHEADER=procs/sources.h -DFUNCTION=name
#         -DSOURCES="a.prg;b.prg" -P embed-sources.cmake
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(body "// Made by scripts/embed-sources.cmake; do not edit.\n#include \"${HEADER}\"\n\nnamespace dosgfx {\n\nnamespace {\n\nconstexpr EmbeddedSource sources[] = {\n")
foreach(source ${SOURCES})
  get_filename_component(name ${source} NAME)
  file(READ ${source} text)
  string(FIND "${text}" ")dosgfx_prg\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${source} holds the embedding's end mark")
  endif()
  string(APPEND body "    {\"${name}\", R\"dosgfx_prg(${text})dosgfx_prg\"},\n")
endforeach()
string(APPEND body "};\n\n}  // namespace\n\nstd::span<const EmbeddedSource> ${FUNCTION}()\n{\n    return sources;\n}\n\n}  // namespace dosgfx\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
