// RealFileSystem's POSIX half (Linux): the system's calls on descriptors, the
// listing, and the no-replace move with its fallbacks where the folder's file
// system lacks it (renameat2 with RENAME_NOREPLACE, else a hard link, else the
// target created exclusively and written directly). The build compiles it
// everywhere but on Windows; the shared part is real_file_system.cpp.
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "disk/real_file_system.h"
#include "disk/real_file_system_platform.h"
#include "disk/system_errors.h"
#include "disk/temporary_files.h"

namespace tradutor {

namespace fs = std::filesystem;

namespace platform {

fs::path system_path(const fs::path& path) { return path; }

// Linux says itself when a name is too long.
void check_name_to_create(const fs::path& /*path*/) {}

// Linux gives no name a meaning of its own: CON.srt is a file like any other.
void check_name_to_read(const fs::path& /*path*/) {}

bool is_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Without O_NONBLOCK, opening a FIFO would wait for ever for a writer; on a
// regular file it changes nothing.
int open_to_read(const fs::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0666);
}

int create_new(const fs::path& path, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) error = last_errno();
  return fd;
}

long long read_some(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }
long long write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int flush_to_disk(int fd) { return ::fsync(fd); }
int close_file(int fd) { return ::close(fd); }

std::error_code status_of(int fd, Status& status) {
  struct stat got;
  if (::fstat(fd, &got) != 0) return last_errno();
  status = {S_ISREG(got.st_mode), S_ISDIR(got.st_mode),
            static_cast<unsigned long long>(got.st_size)};
  return {};
}

}  // namespace platform

using namespace platform;

namespace {

void remove_quietly(const fs::path& path) noexcept {
  std::error_code ignored;
  fs::remove(path, ignored);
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

void RealFileSystem::remove_stale_temporaries(const fs::path& folder) {
  tradutor::remove_stale_temporaries(folder, fs::file_time_type::clock::now());
}

void RealFileSystem::discard_temporary(const fs::path& temporary) noexcept {
  remove_quietly(temporary);
}

bool RealFileSystem::move_into_place(const fs::path& temporary, const fs::path& target,
                                     std::string_view content) {
  if (moves_.rename_noreplace) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    if (!unsupported(errno)) fail(last_errno(), ErrorSubject::kOutput);
  }
  if (moves_.hard_link) {
    // link() fails when the name is taken; the temporary is then removed.
    if (::link(temporary.c_str(), target.c_str()) == 0) return false;
    if (!unsupported(errno)) fail(last_errno(), ErrorSubject::kOutput);
  }
  // No way to move without replacing: create the target exclusively and write it.
  create_and_write(target, content);
  return false;
}

}  // namespace tradutor
