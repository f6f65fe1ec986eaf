// RealFileSystem on Windows, whole: a read, a new write with its hidden
// temporary file and its no-replace move, the listing and the sweep, each on
// the system's own calls. Every path goes in the extended-length form
// (extended_path.h); the running system answers which paths are its
// devices' and which outputs other programs could not open; Windows' errors
// become the system-independent ones the reasons are given for; the move and
// the removal are tried again while another program holds the file
// (busy_retry.h), and the temporary files still held are remembered for a
// later removal. The build compiles it on Windows alone; the temporary
// files' names are temporary_files.h's.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "disk/busy_retry.h"
#include "disk/extended_path.h"
#include "disk/file_io.h"
#include "disk/real_file_system.h"
#include "disk/system_errors.h"
#include "disk/temporary_files.h"
#include "disk/windows_folder.h"
#include "translation/interfaces.h"
#include "translation/paths.h"

namespace tradutor {

namespace fs = std::filesystem;

namespace {

using File = OpenFile<_close>;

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

// Whether the running Windows takes `path` for a device: its own answer,
// GetFullPathNameW's, is "\\.\NAME". Windows 10 gives it for a name whose
// part before the first dot, its spaces at the end aside, is CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM1 to COM9, COM¹ to COM³, LPT1 to LPT9 or LPT¹ to
// LPT³ ("C:\Legendas\con.pt.srt"); Windows 11 only for such a name alone
// ("C:\Legendas\CON"). Never for a path in the long form, nor on a network
// folder ("\\servidor\legendas\CON.srt").
bool taken_for_a_device(const std::wstring& path) {
  const std::wstring full = full_path_name(path);
  return full.starts_with(LR"(\\.\)") && full.find(L'\\', 4) == std::wstring::npos;
}

// What is at `path`: INVALID_FILE_ATTRIBUTES with the error when nothing can be found there.
DWORD attributes_of(const fs::path& path, DWORD& error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  return attributes;
}

// The errors with which Windows refuses a file that another program holds
// open for a moment (an antivirus, the search indexer): worth another try.
bool held_by_another_program(unsigned long error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

unsigned long remove_file(const fs::path& path) {
  return DeleteFileW(path.c_str()) ? 0 : GetLastError();
}

// The most UTF-16 units of a path that a program knowing only Windows'
// classic limit opens: MAX_PATH, its final null aside.
constexpr std::size_t kClassicPathLimit = MAX_PATH - 1;

// Creates `path` new, for writing, hidden, and not shared for deletion while
// it is open: its descriptor, or -1 with `error`.
int create_new(const fs::path& path, std::error_code& error) {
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

// Writes all of `content` to the new file `file`, flushed to the disk, and
// closes it. Throws Failure.
void write_and_close(File& file, std::string_view content) {
  while (!content.empty()) {
    const int written = _write(file.fd(), content.data(),
                               static_cast<unsigned>(std::min(content.size(), kMostAtOnce)));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(last_errno(), ErrorSubject::kOutput);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  if (_commit(file.fd()) != 0 || !file.close()) fail(last_errno(), ErrorSubject::kOutput);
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

}  // namespace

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

std::vector<fs::path> RealFileSystem::list(const fs::path& folder) {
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
}

// The output is written through the long form whatever it is named; this
// judges it as the user's other programs will meet it, by its usual path.
void RealFileSystem::check_output(const fs::path& source, const fs::path& output) {
  const std::wstring usual = classic_form(output);
  if (taken_for_a_device(usual)) {
    throw Failure("o nome " + display_name(output.filename()) +
                  ", que o arquivo traduzido teria, é reservado pelo Windows para um "
                  "dispositivo; renomeie o arquivo e escolha a pasta de novo");
  }
  if (usual.size() > kClassicPathLimit && classic_form(source).size() <= kClassicPathLimit) {
    throw Failure("o caminho do arquivo traduzido teria " + std::to_string(usual.size()) +
                  " caracteres, mais do que os " + std::to_string(kClassicPathLimit) +
                  " que o Windows aceita: mova a pasta para mais perto da raiz do disco ou "
                  "encurte o nome");
  }
}

bool RealFileSystem::exists(const fs::path& path) {
  DWORD error = 0;
  if (attributes_of(extended_length(path), error) != INVALID_FILE_ATTRIBUTES) return true;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  fail(win32_error(error), ErrorSubject::kOutput);
}

std::string RealFileSystem::read(const fs::path& given) {
  const fs::path path = extended_length(given);
  // Opening a path that the system takes for a device would open the device
  // (the console, a serial port) rather than a file. In the long form no
  // name is a device's: "CON.srt" is read as the file it is, and its
  // output's name is check_output's to judge.
  if (taken_for_a_device(path.native())) {
    throw Failure(
        "o nome do arquivo é reservado pelo Windows; renomeie o arquivo e escolha a pasta de novo");
  }
  // Windows cannot open a folder; say what it is rather than "no permission".
  DWORD attributes_error = 0;
  const DWORD attributes = attributes_of(path, attributes_error);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
  }
  File file(_wopen(path.c_str(), _O_RDONLY | _O_BINARY, _S_IREAD | _S_IWRITE));
  if (file.fd() < 0) fail(last_errno(), ErrorSubject::kSource);
  struct _stat64 status;
  if (_fstat64(file.fd(), &status) != 0) fail(last_errno(), ErrorSubject::kSource);
  const auto type = status.st_mode & _S_IFMT;
  if (type == _S_IFDIR)
    fail(std::make_error_code(std::errc::is_a_directory), ErrorSubject::kSource);
  // A device could keep the read waiting, or growing, for ever.
  if (type != _S_IFREG) throw Failure("não é um arquivo comum");
  WholeFileBuffer buffer(static_cast<std::size_t>(status.st_size));
  while (true) {
    const std::span<char> space = buffer.space();
    const int got = _read(file.fd(), space.data(), static_cast<unsigned>(space.size()));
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

void RealFileSystem::write_new(const fs::path& given, std::string_view content) {
  const fs::path path = extended_length(given);
  // No Windows file system takes a name of more than 255 UTF-16 units; asked
  // for one, Windows says that the folder is missing.
  if (path.filename().native().size() > 255) {
    fail(std::make_error_code(std::errc::filename_too_long), ErrorSubject::kOutput);
  }
  const auto created = create_temporary_beside(path);
  const fs::path& temporary = created.first;
  // In this order, so that the file is closed before it is removed: Windows
  // cannot remove a file that is open.
  RemoveUnlessKept remove_temporary([&] { discard_temporary(temporary); });
  File file(created.second);
  write_and_close(file, content);
  move_into_place(temporary, path);
  remove_temporary.keep();
}

void RealFileSystem::remove_stale_temporaries(const fs::path& folder) {
  remove_held_temporaries();
  tradutor::remove_stale_temporaries(extended_length(folder), fs::file_time_type::clock::now());
}

void RealFileSystem::discard_temporary(const fs::path& temporary) noexcept {
  const unsigned long error =
      retry_while_busy([&] { return remove_file(temporary); }, held_by_another_program, sleep_for);
  if (error == 0 || !held_by_another_program(error)) return;
  try {
    held_temporaries_.push_back(temporary);
  } catch (...) {
    // Out of memory: the sweep of a later batch removes it once it is stale.
  }
}

void RealFileSystem::move_into_place(const fs::path& temporary, const fs::path& target) {
  // Before the move, so that the output is never hidden: a run killed in
  // between leaves a temporary file that is seen, but swept by a later batch.
  unhide(temporary);
  const unsigned long error =
      retry_while_busy([&] { return move_(temporary, target); }, held_by_another_program, pause_);
  if (error == 0) return;
  // Held past every try. ERROR_ACCESS_DENIED may well be a folder that
  // cannot be written; these two only ever mean another program.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    throw Failure("o arquivo traduzido está aberto em outro programa");
  }
  fail(win32_error(error), ErrorSubject::kOutput);
}

}  // namespace tradutor
