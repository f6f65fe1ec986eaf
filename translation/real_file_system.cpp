#include "translation/real_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>
#include <vector>

#include "translation/failure.h"
#include "translation/system_errors.h"
#include "translation/temporary_files.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "translation/extended_path.h"
#include "translation/windows_folder.h"
#else
#include <stdio.h>  // renameat2
#include <unistd.h>
#endif

namespace tradutor {
namespace {

namespace fs = std::filesystem;

std::error_code last_errno() { return {errno, std::generic_category()}; }

[[noreturn]] void fail(std::error_code error, ErrorSubject subject) {
  throw Failure(reason_for(error, subject));
}

enum class Kind { kRegular, kFolder, kOther };

#ifdef _WIN32
int open_file(const fs::path& path, int flags) {
  return _wopen(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long read_some(int fd, char* data, std::size_t size) {
  return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 24)));
}
long long write_some(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 24)));
}
int flush_to_disk(int fd) { return _commit(fd); }
int close_file(int fd) { return _close(fd); }
// What is open as `fd`, and its size when it is a regular file.
std::error_code kind_of(int fd, Kind& kind, unsigned long long& size) {
  struct _stat64 status;
  if (_fstat64(fd, &status) != 0) return last_errno();
  kind = (status.st_mode & _S_IFMT) == _S_IFREG   ? Kind::kRegular
         : (status.st_mode & _S_IFMT) == _S_IFDIR ? Kind::kFolder
                                                  : Kind::kOther;
  size = static_cast<unsigned long long>(status.st_size);
  return {};
}
constexpr int kRead = _O_RDONLY;
constexpr int kCreateNew = _O_WRONLY | _O_CREAT | _O_EXCL;
#else
int open_file(const fs::path& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}
long long read_some(int fd, char* data, std::size_t size) {
  return ::read(fd, data, std::min<std::size_t>(size, 1u << 24));
}
long long write_some(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, std::min<std::size_t>(size, 1u << 24));
}
int flush_to_disk(int fd) { return ::fsync(fd); }
int close_file(int fd) { return ::close(fd); }
std::error_code kind_of(int fd, Kind& kind, unsigned long long& size) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return last_errno();
  kind = S_ISREG(status.st_mode)   ? Kind::kRegular
         : S_ISDIR(status.st_mode) ? Kind::kFolder
                                   : Kind::kOther;
  size = static_cast<unsigned long long>(status.st_size);
  return {};
}
// Without O_NONBLOCK, opening a FIFO would wait for ever for a writer; on a
// regular file it changes nothing.
constexpr int kRead = O_RDONLY | O_NONBLOCK;
constexpr int kCreateNew = O_WRONLY | O_CREAT | O_EXCL;
#endif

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

// Removes a file we created, unless told it is to be kept. On Windows, a file
// that another program still holds when the removal gives up is put in
// `held`, for a later try.
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(fs::path path, std::vector<fs::path>* held = nullptr)
      : path_(std::move(path)), held_(held) {}
  ~RemoveUnlessKept();
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  void keep() { kept_ = true; }

 private:
  fs::path path_;
  [[maybe_unused]] std::vector<fs::path>* held_;
  bool kept_ = false;
};

#ifndef _WIN32
RemoveUnlessKept::~RemoveUnlessKept() {
  if (!kept_) {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
}
#endif

// Writes all of `content` to the new file `file`, flushed to the disk.
void write_and_close(File& file, std::string_view content) {
  while (!content.empty()) {
    const long long written = write_some(file.fd(), content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(last_errno(), ErrorSubject::kOutput);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  if (flush_to_disk(file.fd()) != 0 || !file.close()) fail(last_errno(), ErrorSubject::kOutput);
}

#ifndef _WIN32
// Creates `path` exclusively and writes `content` to it; on failure removes it.
void create_and_write(const fs::path& path, std::string_view content) {
  File file(open_file(path, kCreateNew));
  if (file.fd() < 0) fail(last_errno(), ErrorSubject::kOutput);
  RemoveUnlessKept created(path);
  write_and_close(file, content);
  created.keep();
}

// Whether `error` says that a way of moving a file is not supported where it was tried.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EPERM || error == EMLINK || error == EXDEV;
}
#endif

#ifdef _WIN32
// The errors a file may be created with, as the reasons for them.
std::error_code win32_error(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::make_error_code(std::errc::filename_too_long);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

// Creates `path` new and hidden; a descriptor for writing, or -1 with the error.
int create_hidden(const fs::path& path, std::error_code& error) {
  // Not shared for deletion: while it is open, no sweep of another run can
  // remove it.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = win32_error(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    error = last_errno();
    CloseHandle(handle);
    DeleteFileW(path.c_str());
  }
  return fd;
}

// The errors with which Windows refuses a file that another program holds
// open for a moment (an antivirus, the search indexer): worth another try.
bool held_by_another_program(unsigned long error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

// What is at `path`: INVALID_FILE_ATTRIBUTES with the error when nothing can be found there.
DWORD attributes_of(const fs::path& path, DWORD& error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return attributes;
}

unsigned long remove_file(const fs::path& path) {
  return DeleteFileW(path.c_str()) ? 0 : GetLastError();
}

RemoveUnlessKept::~RemoveUnlessKept() {
  if (kept_) return;
  const unsigned long error =
      retry_while_busy([&] { return remove_file(path_); }, held_by_another_program, sleep_for);
  if (error == 0 || held_ == nullptr || !held_by_another_program(error)) return;
  try {
    held_->push_back(path_);
  } catch (...) {
    // Out of memory: the sweep of a later batch removes it once it is stale.
  }
}

// Takes the hidden attribute off `path`, which is to become the output.
void unhide(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    fail(win32_error(GetLastError()), ErrorSubject::kOutput);
  const DWORD shown = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  if (!SetFileAttributesW(path.c_str(), shown == 0 ? FILE_ATTRIBUTE_NORMAL : shown)) {
    fail(win32_error(GetLastError()), ErrorSubject::kOutput);
  }
}
#endif

}  // namespace

#ifdef _WIN32
RealFileSystem::~RealFileSystem() { remove_held_temporaries(); }

void RealFileSystem::remove_held_temporaries() noexcept {
  std::erase_if(held_temporaries_, [](const fs::path& path) {
    const unsigned long error = remove_file(path);
    return error == 0 || !held_by_another_program(error);
  });
}

unsigned long RealFileSystem::move_without_replacing(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING it never replaces, on any file system.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return GetLastError();
}
#endif

std::pair<fs::path, int> RealFileSystem::create_temporary_beside(const fs::path& target) {
  std::random_device random;
  std::error_code error;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) | random();
    const fs::path temporary = target.parent_path() / temporary_name(tag);
#ifdef _WIN32
    const int fd = create_hidden(temporary, error);
#else
    const int fd = open_file(temporary, kCreateNew);
    if (fd < 0) error = last_errno();
#endif
    if (fd >= 0) return {temporary, fd};
    if (error != std::errc::file_exists) break;
  }
  fail(error, ErrorSubject::kOutput);
}

void RealFileSystem::remove_stale_temporaries(const fs::path& folder) {
#ifdef _WIN32
  remove_held_temporaries();
  tradutor::remove_stale_temporaries(extended_length(folder), fs::file_time_type::clock::now());
#else
  tradutor::remove_stale_temporaries(folder, fs::file_time_type::clock::now());
#endif
}

std::vector<fs::path> RealFileSystem::list(const fs::path& folder) {
#ifdef _WIN32
  const fs::path path = extended_length(folder);
  DWORD error = 0;
  const DWORD attributes = attributes_of(path, error);
  if (attributes == INVALID_FILE_ATTRIBUTES) fail(win32_error(error), ErrorSubject::kFolder);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    fail(std::make_error_code(std::errc::not_a_directory), ErrorSubject::kFolder);
  }
  std::vector<fs::path> names;
  error = list_folder_names(path, names);
  if (error != 0) fail(win32_error(error), ErrorSubject::kFolder);
  return names;
#else
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) fail(error, ErrorSubject::kFolder);
  std::vector<fs::path> names;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    names.push_back(it->path().filename());
  }
  if (error) fail(error, ErrorSubject::kFolder);
  return names;
#endif
}

bool RealFileSystem::exists(const fs::path& path) {
#ifdef _WIN32
  DWORD error = 0;
  if (attributes_of(extended_length(path), error) != INVALID_FILE_ATTRIBUTES) return true;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  fail(win32_error(error), ErrorSubject::kOutput);
#else
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return false;
  if (error) fail(error, ErrorSubject::kOutput);
  return true;
#endif
}

std::string RealFileSystem::read(const fs::path& given) {
#ifdef _WIN32
  const fs::path path = extended_length(given);
  // Windows cannot open a folder; say what it is rather than "no permission".
  DWORD error = 0;
  const DWORD attributes = attributes_of(path, error);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
#else
  const fs::path& path = given;
  std::error_code error;
  if (fs::is_directory(path, error))
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
#endif
  File file(open_file(path, kRead));
  if (file.fd() < 0) fail(last_errno(), ErrorSubject::kSource);
  Kind kind = Kind::kOther;
  unsigned long long size = 0;
  if (const std::error_code status_error = kind_of(file.fd(), kind, size)) {
    fail(status_error, ErrorSubject::kSource);
  }
  if (kind == Kind::kFolder) {
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
  }
  // A FIFO or a device (a link to /dev/zero, a name like CON.srt on Windows)
  // could keep the read waiting, or growing, for ever.
  if (kind != Kind::kRegular) throw Failure("não é um arquivo comum");
  std::string content;
  // One byte more than the size, so that the end shows without growing the buffer.
  content.resize(static_cast<std::size_t>(size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == content.size()) content.resize(content.size() * 2);
    const long long got = read_some(file.fd(), content.data() + filled, content.size() - filled);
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
#ifdef _WIN32
  const fs::path path = extended_length(given);
  // No Windows file system takes a name of more than 255 UTF-16 units; asked
  // for one, Windows says that the folder is missing.
  if (path.filename().native().size() > 255) {
    fail(std::make_error_code(std::errc::filename_too_long), ErrorSubject::kOutput);
  }
#else
  const fs::path& path = given;
#endif
  auto [temporary, fd] = create_temporary_beside(path);
  // In this order, so that the file is closed before it is removed: Windows
  // cannot remove a file that is open.
#ifdef _WIN32
  RemoveUnlessKept remove_temporary(temporary, &held_temporaries_);
#else
  RemoveUnlessKept remove_temporary(temporary);
#endif
  File file(fd);
  write_and_close(file, content);

#ifdef _WIN32
  // Before the move, so that the output is never hidden: a run killed in
  // between leaves a temporary file that is seen, but swept by a later batch.
  unhide(temporary);
  const unsigned long error =
      retry_while_busy([&] { return move_(temporary, path); }, held_by_another_program, pause_);
  if (error == 0) {
    remove_temporary.keep();
    return;
  }
  // Held past every try. ERROR_ACCESS_DENIED may well be a folder that
  // cannot be written; these two only ever mean another program.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    throw Failure("o arquivo traduzido está aberto em outro programa");
  }
  fail(win32_error(error), ErrorSubject::kOutput);
#else
  if (moves_.rename_noreplace) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      remove_temporary.keep();
      return;
    }
    if (!unsupported(errno)) fail(last_errno(), ErrorSubject::kOutput);
  }
  if (moves_.hard_link) {
    // link() fails when the name is taken; the temporary is then removed.
    if (::link(temporary.c_str(), path.c_str()) == 0) return;
    if (!unsupported(errno)) fail(last_errno(), ErrorSubject::kOutput);
  }
  // No way to move without replacing: create the target exclusively and write it.
  create_and_write(path, content);
#endif
}

}  // namespace tradutor
