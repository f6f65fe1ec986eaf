#include "translation/temporary_files.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <vector>

#include "translation/windows_folder.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

constexpr std::string_view kPrefix = ".tradutor-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 16;

// For a char or a wchar_t alike.
template <typename Unit>
bool is_lower_hex(Unit unit) {
  return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f');
}

#ifdef _WIN32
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
#else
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
#endif

}  // namespace

std::string temporary_name(std::uint64_t tag) {
  char hex[kHexDigits + 1];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(tag));
  return std::string(kPrefix) + hex + std::string(kSuffix);
}

bool is_temporary_name(const fs::path& name) {
  const auto& native = name.native();
  if (native.size() != kPrefix.size() + kHexDigits + kSuffix.size()) return false;
  // Compared unit by unit, so that it works on Windows's UTF-16 names too.
  const auto matches = [&](std::size_t at, std::string_view text) {
    return std::equal(text.begin(), text.end(), native.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, auto b) { return static_cast<decltype(b)>(a) == b; });
  };
  const auto hex_begin = native.begin() + static_cast<std::ptrdiff_t>(kPrefix.size());
  return matches(0, kPrefix) && matches(kPrefix.size() + kHexDigits, kSuffix) &&
         std::all_of(hex_begin, hex_begin + kHexDigits, [](auto c) { return is_lower_hex(c); });
}

void remove_stale_temporaries(const fs::path& folder, fs::file_time_type now) noexcept {
  try {
#ifdef _WIN32
    // The system's own listing, which takes a path past 260 characters.
    std::vector<fs::path> names;
    list_folder_names(folder, names);
    for (const fs::path& name : names) {
      if (is_temporary_name(name)) remove_if_stale(folder / name, now);
    }
#else
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (is_temporary_name(it->path().filename())) remove_if_stale(it->path(), now);
    }
#endif
  } catch (...) {
    // Out of memory for a path: the sweep is a courtesy, never worth a failure.
  }
}

}  // namespace tradutor
