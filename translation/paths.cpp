// The parts of the path conversions that are the same on every system: a
// name as a user is shown it. The conversions themselves are each system's
// own: paths_posix.cpp (a path is its bytes), paths_windows.cpp (UTF-16).
#include "translation/paths.h"

#include <utf8.h>

#include <iterator>
#include <string>

namespace tradutor {

std::string display_name(const std::filesystem::path& path) { return display_text(to_utf8(path)); }

std::string display_text(std::string_view bytes) {
  if (utf8::is_valid(bytes.begin(), bytes.end())) return std::string(bytes);
  std::string shown;
  utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(shown));
  return shown;
}

}  // namespace tradutor
