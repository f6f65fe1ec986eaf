// The sweep's POSIX half (Linux): the folder's names, and whether a
// temporary file is stale, by its owner and its last change as lstat gives
// them. The build compiles it everywhere but on Windows; the shared part is
// temporary_files.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "disk/temporary_files.h"
#include "disk/temporary_files_platform.h"

namespace tradutor::platform {

namespace fs = std::filesystem;
using std::chrono::system_clock;

std::vector<fs::path> names_in(const fs::path& folder) {
  std::vector<fs::path> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename());
  }
  return names;
}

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

}  // namespace tradutor::platform
