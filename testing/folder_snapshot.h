// FolderSnapshot: what a folder holds, recursively, to show afterwards what a
// batch changed. Every fault of the reliability suite is judged by the same
// rule: the folder holds exactly what it held before plus the complete
// outputs of the files that were translated — no source or existing file
// changed, nothing partial, no temporary file left.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace tradutor::test {

struct SnapshotEntry {
  std::string kind;  // "file", "folder", "link to TARGET", "fifo", "other"
  std::size_t size = 0;
  std::size_t hash = 0;  // of a file's bytes

  bool operator==(const SnapshotEntry&) const = default;
};

// Relative path (as bytes) to entry. Links are recorded, never followed.
using FolderSnapshot = std::map<std::string, SnapshotEntry>;

FolderSnapshot snapshot(const std::filesystem::path& folder);

// Names (relative, as bytes) to the exact content a batch should have added.
using NewFiles = std::map<std::string, std::string>;

// What differs between `after` and `before` plus `added`, one problem per
// line ("changed: a.srt", "left behind: .a.pt.srt.1f2e.tmp"); empty when
// nothing does.
std::string unexpected_changes(const FolderSnapshot& before, const FolderSnapshot& after,
                               const NewFiles& added = {});

}  // namespace tradutor::test
