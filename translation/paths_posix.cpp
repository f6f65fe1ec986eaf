// Paths and UTF-8 on POSIX (Linux), where a path is its bytes: the
// conversions keep them as they are. The build compiles it everywhere but on
// Windows; the shared part is paths.cpp.
#include <string>

#include "translation/paths.h"

namespace tradutor {

std::string to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace tradutor
