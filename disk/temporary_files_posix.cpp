// The sweep on POSIX (Linux), whole: the folder's names, and whether a
// temporary file is stale, by its owner and its last change as lstat gives
// them. The build compiles it everywhere but on Windows; the names are
// temporary_files.cpp's.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <vector>

#include "disk/temporary_files.h"

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// The names of the entries of `folder`, as far as they can be read.
std::vector<fs::path> names_in(const fs::path& folder) {
  std::vector<fs::path> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename());
  }
  return names;
}

// Removes `path` when it is a regular file (not a link, which is not
// followed), belongs to the user this process runs as, and last changed more
// than kStaleAfter before `now`.
void remove_if_stale(const fs::path& path, fs::file_time_type now) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return;
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return;
  const auto since_1970 = std::chrono::seconds(status.st_mtim.tv_sec) +
                          std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  const auto changed = std::chrono::file_clock::from_sys(
      system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(since_1970)));
  if (now - changed <= kStaleAfter) return;
  ::unlink(path.c_str());
}

}  // namespace

void remove_stale_temporaries(const fs::path& folder, fs::file_time_type now) noexcept {
  try {
    for (const fs::path& name : names_in(folder)) {
      if (is_temporary_name(name)) remove_if_stale(folder / name, now);
    }
  } catch (...) {
    // Out of memory for a path: the sweep is a courtesy, never worth a failure.
  }
}

}  // namespace tradutor
