# Writes OUTPUT, a C++ file holding every file under ROOT as bytes, listed by
# its path relative to ROOT ("/" separated) in the table of embedded_files.hpp.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/write_if_changed.cmake)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*)
list(SORT files)

set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS files)
  file(READ ${ROOT}/${name} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND arrays "constexpr char file_${index}[] = \"${escaped}\";\n")
  string(APPEND entries "    {\"${name}\", std::string_view(file_${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from the web/ folder by embed_files.cmake; do not edit.\n")
string(APPEND text "#include \"server/routes/embedded_files.hpp\"\n\nnamespace server {\nnamespace {\n")
string(APPEND text "${arrays}")
string(APPEND text "}  // namespace\n\nstd::span<const EmbeddedFile> embedded_files() {\n")
string(APPEND text "  static constexpr EmbeddedFile files[] = {\n${entries}")
string(APPEND text "    {\"\", {}}};\n")
string(APPEND text "  return std::span(files, std::size(files) - 1);\n}\n\n}  // namespace server\n")

write_if_changed(${OUTPUT} "${text}")
