#include "testing/folder_snapshot.h"

#include <functional>
#include <stdexcept>
#include <string_view>

#include "testing/temp_folder.h"
#include "translation/paths.h"

namespace tradutor::test {
namespace {

namespace fs = std::filesystem;

SnapshotEntry file_entry(std::string_view content) {
  return {"file", content.size(), std::hash<std::string_view>{}(content)};
}

}  // namespace

FolderSnapshot snapshot(const fs::path& folder) {
  FolderSnapshot entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = to_utf8(fs::relative(it->path(), folder));
    const fs::file_status status = it->symlink_status();
    switch (status.type()) {
      case fs::file_type::regular:
        try {
          entries[name] = file_entry(read_file(it->path()));
        } catch (const std::runtime_error&) {
          // Not readable by this process: its size must still not change.
          entries[name] = {"unreadable file", fs::file_size(it->path()), 0};
        }
        break;
      case fs::file_type::directory:
        entries[name] = {"folder"};
        break;
      case fs::file_type::symlink:
        entries[name] = {"link to " + to_utf8(fs::read_symlink(it->path()))};
        break;
      case fs::file_type::fifo:
        entries[name] = {"fifo"};
        break;
      default:
        entries[name] = {"other"};
        break;
    }
  }
  return entries;
}

std::string unexpected_changes(const FolderSnapshot& before, const FolderSnapshot& after,
                               const NewFiles& added) {
  std::string problems;
  for (const auto& [name, entry] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      problems += "removed: " + name + "\n";
    } else if (!(now->second == entry)) {
      problems += "changed: " + name + "\n";
    }
  }
  for (const auto& [name, content] : added) {
    const auto now = after.find(name);
    if (now == after.end()) {
      problems += "missing output: " + name + "\n";
    } else if (!(now->second == file_entry(content))) {
      problems += "wrong or partial output: " + name + "\n";
    }
  }
  for (const auto& [name, entry] : after) {
    if (!before.contains(name) && !added.contains(name)) {
      problems += "left behind: " + name + " (" + entry.kind + ")\n";
    }
  }
  return problems;
}

}  // namespace tradutor::test
