#include "translation/paths.h"

#include <utf8.h>

#include <iterator>

namespace tradutor {

std::string to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string display_name(const std::filesystem::path& path) { return display_text(to_utf8(path)); }

std::string display_text(std::string_view bytes) {
  if (utf8::is_valid(bytes.begin(), bytes.end())) return std::string(bytes);
  std::string shown;
  utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(shown));
  return shown;
}

}  // namespace tradutor
