# Writes a C++ source that holds the files of a folder as byte strings, so that
# a test program carries its sample files in itself (under wine too, with no
# path to find them by).
#
# usage: cmake -DFOLDER=DIR -DOUTPUT=FILE.cpp -DFILES="a;b/c" -P testing/embed_files.cmake
#   FILES: the files' paths relative to DIR; each becomes an EmbeddedFile of
#   testing/embedded_files.h named by that path.
cmake_minimum_required(VERSION 3.25)
set(source "// Made by testing/embed_files.cmake; do not edit.\n")
string(APPEND source "#include \"testing/embedded_files.h\"\n\n")
string(APPEND source "namespace tradutor::test {\n\n")
string(APPEND source "std::span<const EmbeddedFile> embedded_files() {\n")
string(APPEND source "  static const EmbeddedFile files[] = {\n")
foreach(name IN LISTS FILES)
  file(READ "${FOLDER}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Lines of 32 bytes, each byte as a \x escape.
  set(lines "")
  foreach(at RANGE 0 ${digits} 64)
    string(SUBSTRING "${hex}" ${at} 64 line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "(..)" "\\\\x\\1" line "${line}")
    string(APPEND lines "\n        \"${line}\"")
  endforeach()
  if(lines STREQUAL "")
    set(lines "\"\"")
  endif()
  string(APPEND source "      {\"${name}\", std::string_view(${lines},\n                                  ${size})},\n")
endforeach()
string(APPEND source "  };\n  return files;\n}\n\n}  // namespace tradutor::test\n")
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
