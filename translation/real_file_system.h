// RealFileSystem: FileSystem on the machine's disks.
//
// read takes only regular files: a folder, a FIFO or a device is refused
// before anything is read, since reading one could wait or grow for ever.
//
// write_new writes a hidden temporary file beside the target (named as
// temporary_files.h says; on Windows hidden by its attribute, which is taken
// off before the move), flushes it to disk, then moves it to the
// target's name with a move that fails rather than replace anything. Where the folder's file
// system has no such move (FAT and exFAT have no hard links, some have no
// no-replace rename), the target is created exclusively and written directly
// instead. Whatever fails, the temporary file and any partial target are
// removed.
#pragma once

#include <utility>

#include "translation/file_system.h"

namespace tradutor {

class RealFileSystem : public FileSystem {
 public:
  // Which ways of moving the temporary file into place may be tried, in this
  // order; each is skipped when the file system does not support it. Tests
  // turn them off to run the fallbacks on any disk.
  struct Moves {
    bool rename_noreplace = true;
    bool hard_link = true;
  };

  RealFileSystem() = default;
  explicit RealFileSystem(Moves moves) : moves_(moves) {}

  std::vector<std::filesystem::path> list(const std::filesystem::path& folder) override;
  bool exists(const std::filesystem::path& path) override;
  std::string read(const std::filesystem::path& path) override;
  void write_new(const std::filesystem::path& path, std::string_view content) override;
  void remove_stale_temporaries(const std::filesystem::path& folder) override;

  // Creates a new, empty temporary file beside `target`, hidden on Windows,
  // and returns its path and a descriptor open for writing that the caller
  // closes. Throws Failure when it cannot. write_new's first step; public for
  // the tests that look at the file as a write sees it.
  static std::pair<std::filesystem::path, int> create_temporary_beside(
      const std::filesystem::path& target);

 private:
  Moves moves_;
};

}  // namespace tradutor
