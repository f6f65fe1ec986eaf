// FolderChooser: asks the user for a folder. The desktop program shows the
// toolkit's folder dialog; tests script the answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tradutor {

class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  // Shows a dialog titled `title` (UTF-8). Returns the chosen folder, or
  // nothing when the user cancelled.
  virtual std::optional<std::filesystem::path> choose(std::string_view title) = 0;
};

}  // namespace tradutor
