// The temporary files' names and the tries of names for a new one, the same
// on every system; the create itself is the system's, given by its caller.
// The sweep is each system's: temporary_files_posix.cpp,
// temporary_files_windows.cpp.
#include "disk/temporary_files.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "disk/system_errors.h"

namespace tradutor {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = ".tradutor-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 16;
// How many names a write tries for its temporary file.
constexpr int kTries = 10;

// For a char or a wchar_t alike.
template <typename Unit>
bool is_lower_hex(Unit unit) {
  return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f');
}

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

std::pair<fs::path, int> create_temporary_beside(const fs::path& target, CreateNew create_new) {
  std::random_device random;
  std::error_code error;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) | random();
    fs::path temporary = target.parent_path() / temporary_name(tag);
    const int fd = create_new(temporary, error);
    if (fd >= 0) return {std::move(temporary), fd};
    if (error != std::errc::file_exists) break;
  }
  fail(error, ErrorSubject::kOutput);
}

}  // namespace tradutor
