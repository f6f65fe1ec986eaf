// Sample files built into the test programs (embed_files.cmake writes them
// out as C++): the encoded subtitles of testing/encoded_subtitles/.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tradutor::test {

struct EmbeddedFile {
  std::string_view name;  // its path in its folder, e.g. "texts/russo.srt"
  std::string_view bytes;
};

std::span<const EmbeddedFile> embedded_files();

// The bytes of the file named `name`; throws std::out_of_range when there is none.
std::string embedded_file(std::string_view name);

}  // namespace tradutor::test
