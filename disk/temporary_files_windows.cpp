// The sweep on Windows, whole: the folder's names through the system's own
// listing (which takes a path past 260 characters), and whether a temporary
// file is stale, by its attributes, its last change and its owner. The build
// compiles it on Windows alone; the names are temporary_files.cpp's.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <chrono>
#include <vector>

#include "disk/temporary_files.h"
#include "disk/windows_folder.h"

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// FILETIME counts 100 ns steps from 1601; system_clock counts from 1970.
system_clock::time_point to_system_time(const FILETIME& time) {
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;
  constexpr long long kTicksFrom1601To1970 = 116'444'736'000'000'000LL;
  const long long ticks = static_cast<long long>(
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return system_clock::time_point(
      std::chrono::duration_cast<system_clock::duration>(Ticks(ticks - kTicksFrom1601To1970)));
}

// Whether the owner of `path` is the user this process runs as, or the owner
// its new files are given (an elevated administrator's files belong to the
// Administrators group). False when the owner cannot be read, as on file
// systems that keep none (FAT, exFAT).
bool owned_by_this_user(const fs::path& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool owned = false;
  HANDLE token = nullptr;
  if (owner != nullptr && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    for (const TOKEN_INFORMATION_CLASS which : {TokenUser, TokenOwner}) {
      alignas(SID_AND_ATTRIBUTES) unsigned char buffer[256];
      DWORD size = 0;
      if (!GetTokenInformation(token, which, buffer, sizeof buffer, &size)) continue;
      const PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid
                                          : reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner;
      if (EqualSid(owner, sid)) owned = true;
    }
    CloseHandle(token);
  }
  LocalFree(descriptor);
  return owned;
}

// Removes `path` when it is a regular file (not a link or junction, which is
// not followed), last changed more than kStaleAfter before `now`, and belongs
// to the user this process runs as.
void remove_if_stale(const fs::path& path, fs::file_time_type now) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Of the entry itself: a link or junction shows as a reparse point.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return;
  constexpr DWORD kNotAFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if ((data.dwFileAttributes & kNotAFile) != 0) return;
  const auto changed = std::chrono::file_clock::from_sys(to_system_time(data.ftLastWriteTime));
  if (now - changed <= kStaleAfter) return;
  if (!owned_by_this_user(path)) return;
  DeleteFileW(path.c_str());
}

}  // namespace

void remove_stale_temporaries(const fs::path& folder, fs::file_time_type now) noexcept {
  try {
    // As far as the folder can be read.
    std::vector<fs::path> names;
    list_folder_names(folder, names);
    for (const fs::path& name : names) {
      if (is_temporary_name(name)) remove_if_stale(folder / name, now);
    }
  } catch (...) {
    // Out of memory for a path: the sweep is a courtesy, never worth a failure.
  }
}

}  // namespace tradutor
