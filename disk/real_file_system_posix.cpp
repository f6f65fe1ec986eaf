// RealFileSystem on POSIX (Linux), whole: a read, a new write with its
// temporary file and its no-replace move, the listing and the sweep, each on
// the system's own calls. The move falls back where the folder's file system
// lacks it (renameat2 with RENAME_NOREPLACE, else a hard link, else the
// target created exclusively and written directly). The build compiles it
// everywhere but on Windows; the temporary files' names are
// temporary_files.h's.
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "disk/file_io.h"
#include "disk/real_file_system.h"
#include "disk/system_errors.h"
#include "disk/temporary_files.h"
#include "translation/interfaces.h"

namespace tradutor {

namespace fs = std::filesystem;

namespace {

using File = OpenFile<::close>;

void remove_quietly(const fs::path& path) noexcept {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// Creates `path` new, for writing: its descriptor, or -1 with `error`.
int create_new(const fs::path& path, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) error = last_errno();
  return fd;
}

// Writes all of `content` to the new file `file`, flushed to the disk, and
// closes it. Throws Failure.
void write_and_close(File& file, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written =
        ::write(file.fd(), content.data(), std::min(content.size(), kMostAtOnce));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(last_errno(), ErrorSubject::kOutput);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(file.fd()) != 0 || !file.close()) fail(last_errno(), ErrorSubject::kOutput);
}

// Creates `path` exclusively and writes `content` to it; on failure removes it.
void create_and_write(const fs::path& path, std::string_view content) {
  std::error_code error;
  File file(create_new(path, error));
  if (file.fd() < 0) fail(error, ErrorSubject::kOutput);
  RemoveUnlessKept created([&] { remove_quietly(path); });
  write_and_close(file, content);
  created.keep();
}

// Whether `error` says that a way of moving a file is not supported where it was tried.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EPERM || error == EMLINK || error == EXDEV;
}

// Moves `temporary`, written and closed, to `target` without replacing
// anything, by the first of `moves` that the file system supports, else by
// writing `content` to a target created exclusively. True when the temporary
// file has become the target; false when the target was made another way and
// the temporary file is still to be removed. Throws Failure.
bool move_into_place(const RealFileSystem::Moves& moves, const fs::path& temporary,
                     const fs::path& target, std::string_view content) {
  if (moves.rename_noreplace) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    if (!unsupported(errno)) fail(last_errno(), ErrorSubject::kOutput);
  }
  if (moves.hard_link) {
    // link() fails when the name is taken; the temporary is then removed.
    if (::link(temporary.c_str(), target.c_str()) == 0) return false;
    if (!unsupported(errno)) fail(last_errno(), ErrorSubject::kOutput);
  }
  // No way to move without replacing: create the target exclusively and write it.
  create_and_write(target, content);
  return false;
}

}  // namespace

std::vector<fs::path> RealFileSystem::list(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) fail(error, ErrorSubject::kFolder);
  std::vector<fs::path> names;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename());
  }
  if (error) fail(error, ErrorSubject::kFolder);
  return names;
}

bool RealFileSystem::exists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return false;
  if (error) fail(error, ErrorSubject::kOutput);
  return true;
}

// Linux gives no name a meaning of its own, and every program opens a path
// as long as the system takes.
void RealFileSystem::check_output(const fs::path& /*source*/, const fs::path& /*output*/) {}

// Linux gives no name a meaning of its own: CON.srt is a file like any other.
std::string RealFileSystem::read(const fs::path& path) {
  // Said before the open, as on Windows, which cannot open a folder.
  std::error_code folder_error;
  if (fs::is_directory(path, folder_error)) {
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
  }
  // Without O_NONBLOCK, opening a FIFO would wait for ever for a writer; on a
  // regular file it changes nothing.
  File file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0666));
  if (file.fd() < 0) fail(last_errno(), ErrorSubject::kSource);
  struct stat status;
  if (::fstat(file.fd(), &status) != 0) fail(last_errno(), ErrorSubject::kSource);
  if (S_ISDIR(status.st_mode)) {
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
  }
  // A FIFO or a device (a link to /dev/zero) could keep the read waiting, or
  // growing, for ever.
  if (!S_ISREG(status.st_mode)) throw Failure("não é um arquivo comum");
  WholeFileBuffer buffer(static_cast<std::size_t>(status.st_size));
  while (true) {
    const std::span<char> space = buffer.space();
    const ssize_t got = ::read(file.fd(), space.data(), space.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(last_errno(), ErrorSubject::kSource);
    }
    if (got == 0) return buffer.take();
    buffer.filled(static_cast<std::size_t>(got));
  }
}

std::pair<fs::path, int> RealFileSystem::create_temporary_beside(const fs::path& target) {
  return tradutor::create_temporary_beside(target, &create_new);
}

// Linux says itself when a name is too long.
void RealFileSystem::write_new(const fs::path& path, std::string_view content) {
  const auto created = create_temporary_beside(path);
  const fs::path& temporary = created.first;
  // In this order, so that the file is closed before it is removed.
  RemoveUnlessKept remove_temporary([&] { remove_quietly(temporary); });
  File file(created.second);
  write_and_close(file, content);
  if (move_into_place(moves_, temporary, path, content)) remove_temporary.keep();
}

void RealFileSystem::remove_stale_temporaries(const fs::path& folder) {
  tradutor::remove_stale_temporaries(folder, fs::file_time_type::clock::now());
}

}  // namespace tradutor
