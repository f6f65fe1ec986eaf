// MemoryFileSystem: a FileSystem of source files held in memory, for timing
// the program's own work without the disk. Reading copies a source's bytes
// (as a read from the system's cache would); writing copies the output into
// `last_written` and keeps nothing else, so the same source can be
// translated again and again.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "translation/interfaces.h"

namespace tradutor::test {

class MemoryFileSystem : public FileSystem {
 public:
  void add_source(const std::filesystem::path& path, std::string bytes);

  std::vector<std::filesystem::path> list(const std::filesystem::path& folder) override;
  bool exists(const std::filesystem::path& path) override;
  // Any output will do.
  void check_output(const std::filesystem::path& /*source*/,
                    const std::filesystem::path& /*output*/) override {}
  std::string read(const std::filesystem::path& path) override;
  void write_new(const std::filesystem::path& path, std::string_view content) override;
  // Holds no temporary files: nothing to sweep.
  void remove_stale_temporaries(const std::filesystem::path& /*folder*/) override {}

  const std::string& last_written() const { return last_written_; }

 private:
  std::map<std::filesystem::path, std::string> sources_;
  std::string last_written_;
};

}  // namespace tradutor::test
