// TempFolder: a fresh folder under the system's temporary folder, removed
// with everything in it when the object goes. Plus small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tradutor::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to the file `name` inside the folder; returns its path.
  std::filesystem::path write(std::string_view name, std::string_view content) const;
  // Writes `content` to the file at `path`.
  static void write_at(const std::filesystem::path& path, std::string_view content);

 private:
  std::filesystem::path path_;
};

// The whole content of a file, as bytes.
std::string read_file(const std::filesystem::path& path);
// The entry names of a folder, sorted, for comparing listings.
std::vector<std::string> sorted_names(const std::filesystem::path& folder);

}  // namespace tradutor::test
