#include "translation/extended_path.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace tradutor {
namespace {

bool starts_with(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// GetFullPathNameW's answer for `path`: absolute, '\' only, "." and ".."
// resolved; empty when it fails.
std::wstring full_path(const std::wstring& path) {
  std::wstring full(path.size() + MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD size =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) return {};
    if (size < full.size()) {
      full.resize(size);
      return full;
    }
    full.resize(size);  // the size it needs, its final null included
  }
  return {};
}

}  // namespace

std::filesystem::path extended_length(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  if (starts_with(native, LR"(\\?\)") || starts_with(native, LR"(\\.\)") || native.empty()) {
    return path;
  }
  const std::wstring full = full_path(native);
  if (full.empty()) return path;
  if (starts_with(full, LR"(\\?\)") || starts_with(full, LR"(\\.\)")) return full;
  if (starts_with(full, LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

}  // namespace tradutor
