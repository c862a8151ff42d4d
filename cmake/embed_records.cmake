# Turns resources/icon_headers/101.bin, 102.bin and 103.bin into a C++ file that
# defines tesmo::IconHeaderRecord(id).
set(body "// Generated from resources/icon_headers; do not edit.\n#include \"files/icon_header_records.h\"\n\nnamespace tesmo {\nnamespace {\n")
foreach(id 101 102 103)
  file(READ ${IN_DIR}/${id}.bin hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const std::uint8_t kRecord${id}[] = {${bytes}};\n")
endforeach()
string(APPEND body "}  // namespace\n\nstd::span<const std::uint8_t> IconHeaderRecord(int id) {\n  switch (id) {\n")
foreach(id 101 102 103)
  string(APPEND body "    case ${id}: return kRecord${id};\n")
endforeach()
string(APPEND body "    default: return {};\n  }\n}\n\n}  // namespace tesmo\n")
file(WRITE ${OUT} "${body}")
