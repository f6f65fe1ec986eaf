#include "testing/memory_file_system.h"

#include "translation/interfaces.h"

namespace tradutor::test {

void MemoryFileSystem::add_source(const std::filesystem::path& path, std::string bytes) {
  sources_[path] = std::move(bytes);
}

std::vector<std::filesystem::path> MemoryFileSystem::list(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& [path, bytes] : sources_) {
    if (path.parent_path() == folder) names.push_back(path.filename());
  }
  return names;
}

bool MemoryFileSystem::exists(const std::filesystem::path& path) { return sources_.contains(path); }

std::string MemoryFileSystem::read(const std::filesystem::path& path) {
  const auto found = sources_.find(path);
  if (found == sources_.end()) throw Failure("o arquivo não existe");
  return found->second;
}

void MemoryFileSystem::write_new(const std::filesystem::path& /*path*/, std::string_view content) {
  last_written_.assign(content);
}

}  // namespace tradutor::test
