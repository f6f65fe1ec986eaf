/*
 * Creates a randomly named folder under the system temporary directory for a test, and removes it
 * with all its contents on destruction; also holds helpers that write, read and list files. On
 * Windows, removal walks the tree with system calls on the long path form. Elsewhere, it first
 * restores owner permissions on folders, then removes everything, ignoring errors.
 */
#include "testing/temp_folder.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "translation/paths.h"

#ifdef _WIN32
#include <windows.h>

#include "disk/extended_path.h"
#include "disk/windows_folder.h"
#endif

namespace tradutor::test {

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const auto base = std::filesystem::temp_directory_path();
  // A random 64-bit number names each candidate; create_directory returns false only when the name
  // already exists, so only a collision leads to another of the 100 attempts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("tradutor-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("could not create a temporary folder");
}

#ifdef _WIN32
namespace {

// Removes `path` (in the long form) and everything under it, with the
// system's own calls: the C++ library's can neither list nor remove past 260
// characters there, which the tests of long paths reach.
void remove_tree(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Clearing read-only and other attributes lets the delete calls below succeed on entries a test
  // marked read-only.
  SetFileAttributesW(path.c_str(), (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                       ? FILE_ATTRIBUTE_DIRECTORY
                                       : FILE_ATTRIBUTE_NORMAL);
  // Files and reparse points are removed themselves, never descended into, so a link's target
  // keeps its contents; a directory link fails DeleteFileW and falls to RemoveDirectoryW.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
    return;
  }
  std::vector<std::filesystem::path> names;
  list_folder_names(path, names);
  // Children go first because RemoveDirectoryW removes only an empty folder.
  for (const auto& name : names) remove_tree(path / name);
  RemoveDirectoryW(path.c_str());
}

}  // namespace

TempFolder::~TempFolder() { remove_tree(extended_length(path_)); }
#else
TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests may leave folders without write permission; give it back first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}
#endif

std::filesystem::path TempFolder::write(std::string_view name, std::string_view content) const {
  auto file = path_ / from_utf8(name);
  write_at(file, content);
  return file;
}

void TempFolder::write_at(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Checked after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("could not write test file");
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("could not read test file");
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
}

std::vector<std::string> sorted_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(to_utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tradutor::test
