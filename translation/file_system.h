// FileSystem: the few operations on files and folders that the batch needs.
// The real one works on the disk; tests wrap it to inject faults. Every
// operation throws Failure with a Portuguese reason when it cannot be done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tradutor {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The names of the entries directly inside `folder`, files and folders
  // alike, in the order the system returns them.
  virtual std::vector<std::filesystem::path> list(const std::filesystem::path& folder) = 0;

  // Whether anything (file, folder, link, even a dangling one) is at `path`.
  virtual bool exists(const std::filesystem::path& path) = 0;

  // Throws Failure when `output`, where the translation of the source
  // `source` is to be written, would be a file that the system's other
  // programs cannot open by its usual path: on Windows, a name the running
  // system takes for a device, or a path past the classic limit where the
  // source's own path was within it. Looks at the paths alone; creates
  // nothing.
  virtual void check_output(const std::filesystem::path& source,
                            const std::filesystem::path& output) = 0;

  // The whole content of the file at `path`, as bytes.
  virtual std::string read(const std::filesystem::path& path) = 0;

  // Creates the file `path` holding exactly `content`. Never replaces anything
  // already at `path`, and leaves neither `path` nor any temporary file
  // behind when it fails.
  virtual void write_new(const std::filesystem::path& path, std::string_view content) = 0;

  // Removes from `folder` the temporary files that an earlier write_new left
  // behind when its run was killed and that no running write still uses.
  // Touches nothing else. May throw; a caller takes it as a courtesy and
  // ignores its failures.
  virtual void remove_stale_temporaries(const std::filesystem::path& folder) = 0;
};

}  // namespace tradutor
