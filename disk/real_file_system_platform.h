// The inside of RealFileSystem, for its three files alone: what its shared
// part (real_file_system.cpp) needs of the system, which each platform's file
// gives (real_file_system_posix.cpp or real_file_system_windows.cpp, the one
// the build compiles), and the pieces of the shared part that those files use
// too. Every descriptor here is a C runtime one; a call that returns -1 has
// left its error in errno, unless it says otherwise.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "disk/system_errors.h"

namespace tradutor::platform {

// Given by each platform.

// The path as the system is to be given it (on Windows, extended_path.h's form).
std::filesystem::path system_path(const std::filesystem::path& path);
// Throws Failure when the system could never create a file of `path`'s name,
// before anything is tried.
void check_name_to_create(const std::filesystem::path& path);
// Throws Failure when the file at `path` is not to be read for its name,
// before anything is tried: on Windows, a name taken for a device.
void check_name_to_read(const std::filesystem::path& path);
// Whether there is a folder at `path` (false when nothing can be found there).
bool is_folder(const std::filesystem::path& path);

// Opens `path` for reading, never waiting for a writer (a FIFO).
int open_to_read(const std::filesystem::path& path);
// Creates `path` new, for writing; -1 with `error` when it cannot. On Windows
// the file is hidden, and not shared for deletion while it is open.
int create_new(const std::filesystem::path& path, std::error_code& error);
// At most `size` bytes, which is never more than kMostAtOnce.
long long read_some(int fd, char* data, std::size_t size);
long long write_some(int fd, const char* data, std::size_t size);
int flush_to_disk(int fd);
int close_file(int fd);

// What is open as a descriptor: a regular file, a folder or something else
// (a FIFO, a device), and its size when it is a regular file.
struct Status {
  bool regular = false;
  bool folder = false;
  unsigned long long size = 0;
};
std::error_code status_of(int fd, Status& status);

// Given by the shared part.

// The most that is read or written in one call.
inline constexpr std::size_t kMostAtOnce = std::size_t{1} << 24;

std::error_code last_errno();
[[noreturn]] void fail(std::error_code error, ErrorSubject subject);

// An open file descriptor, closed when it goes.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  ~File() {
    if (fd_ >= 0) close_file(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int fd() const { return fd_; }
  // Closes now, reporting the error a close can bring (a delayed write).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return close_file(fd) == 0;
  }

 private:
  int fd_;
};

// Writes all of `content` to the new file `file`, flushed to the disk, and
// closes it. Throws Failure.
void write_and_close(File& file, std::string_view content);

// Calls `remove` (which never fails) when it goes, unless told to keep what
// it would remove: a file we created, if what we created it for fails.
template <typename Remove>
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(Remove remove) : remove_(std::move(remove)) {}
  ~RemoveUnlessKept() {
    if (!kept_) remove_();
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  void keep() { kept_ = true; }

 private:
  Remove remove_;
  bool kept_ = false;
};

}  // namespace tradutor::platform
