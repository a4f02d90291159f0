# Writes OUTPUT, a C++ file defining `std::span<const std::uint8_t> NAME()` in
# namespace main with the bytes of INPUT.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/write_if_changed.cmake)
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(text "// Generated from ${INPUT} by embed_bytes.cmake; do not edit.\n")
string(APPEND text "#include <cstdint>\n#include <span>\n\nnamespace main {\n\n")
string(APPEND text "std::span<const std::uint8_t> ${NAME}() {\n")
string(APPEND text "  static constexpr std::uint8_t bytes[] = {${bytes}};\n")
string(APPEND text "  return bytes;\n}\n\n}  // namespace main\n")
write_if_changed(${OUTPUT} "${text}")
