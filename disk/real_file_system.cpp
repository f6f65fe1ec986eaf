// The part of RealFileSystem that is the same on every system: reading a
// whole regular file, writing and flushing a new one, the temporary file's
// creation and the order of a safe write. What differs between systems
// (listing, the no-replace move and its fallbacks, the removal of a temporary
// file, the system's own calls) is in real_file_system_posix.cpp and
// real_file_system_windows.cpp, through real_file_system_platform.h.
#include "disk/real_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#include "disk/real_file_system_platform.h"
#include "disk/system_errors.h"
#include "disk/temporary_files.h"
#include "translation/interfaces.h"

namespace tradutor {

namespace fs = std::filesystem;

namespace platform {

std::error_code last_errno() { return {errno, std::generic_category()}; }

void fail(std::error_code error, ErrorSubject subject) {
  throw Failure(reason_for(error, subject));
}

void write_and_close(File& file, std::string_view content) {
  while (!content.empty()) {
    const long long written =
        write_some(file.fd(), content.data(), std::min(content.size(), kMostAtOnce));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(last_errno(), ErrorSubject::kOutput);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  if (flush_to_disk(file.fd()) != 0 || !file.close()) fail(last_errno(), ErrorSubject::kOutput);
}

}  // namespace platform

using namespace platform;

std::pair<fs::path, int> RealFileSystem::create_temporary_beside(const fs::path& target) {
  std::random_device random;
  std::error_code error;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) | random();
    const fs::path temporary = target.parent_path() / temporary_name(tag);
    const int fd = create_new(temporary, error);
    if (fd >= 0) return {temporary, fd};
    if (error != std::errc::file_exists) break;
  }
  fail(error, ErrorSubject::kOutput);
}

std::string RealFileSystem::read(const fs::path& given) {
  const fs::path path = system_path(given);
  check_name_to_read(path);
  // Windows cannot open a folder; say what it is rather than "no permission".
  if (is_folder(path)) fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
  File file(open_to_read(path));
  if (file.fd() < 0) fail(last_errno(), ErrorSubject::kSource);
  Status status;
  if (const std::error_code status_error = status_of(file.fd(), status)) {
    fail(status_error, ErrorSubject::kSource);
  }
  if (status.folder) {
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
  }
  // A FIFO or a device (a link to /dev/zero) could keep the read waiting, or
  // growing, for ever.
  if (!status.regular) throw Failure("não é um arquivo comum");
  std::string content;
  // One byte more than the size, so that the end shows without growing the buffer.
  content.resize(static_cast<std::size_t>(status.size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == content.size()) content.resize(content.size() * 2);
    const long long got = read_some(file.fd(), content.data() + filled,
                                    std::min(content.size() - filled, kMostAtOnce));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(last_errno(), ErrorSubject::kSource);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  return content;
}

void RealFileSystem::write_new(const fs::path& given, std::string_view content) {
  const fs::path path = system_path(given);
  check_name_to_create(path);
  const auto created = create_temporary_beside(path);
  const fs::path& temporary = created.first;
  // In this order, so that the file is closed before it is removed: Windows
  // cannot remove a file that is open.
  RemoveUnlessKept remove_temporary([&] { discard_temporary(temporary); });
  File file(created.second);
  write_and_close(file, content);
  if (move_into_place(temporary, path, content)) remove_temporary.keep();
}

}  // namespace tradutor
