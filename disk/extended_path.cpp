#include "disk/extended_path.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tradutor {
namespace {

bool starts_with(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool is_drive_letter(wchar_t unit) {
  return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
}

// `root` ("\\?\C:" or "\\?\UNC\server\share") followed by the parts of
// `rest`, cleaned.
std::wstring join_clean(std::wstring root, std::wstring_view rest) {
  std::vector<std::wstring_view> parts;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(L'\\'), rest.size());
    const std::wstring_view part = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) root += L'\\';
  for (const std::wstring_view part : parts) {
    root += L'\\';
    root += part;
  }
  return root;
}

}  // namespace

std::wstring full_path_name(const std::wstring& path) {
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

std::filesystem::path extended_length(const std::filesystem::path& path) {
  std::wstring text = path.native();
  std::replace(text.begin(), text.end(), L'/', L'\\');
  if (text.empty() || starts_with(text, LR"(\\?\)") || starts_with(text, LR"(\\.\)")) {
    return text;
  }
  if (starts_with(text, LR"(\\)")) {
    // \\server\share\...: the share is the root.
    const std::size_t server_end = text.find(L'\\', 2);
    if (server_end == std::wstring::npos || server_end == 2) return path;
    const std::size_t share_end = std::min(text.find(L'\\', server_end + 1), text.size());
    if (share_end == server_end + 1) return path;
    return join_clean(LR"(\\?\UNC\)" + text.substr(2, share_end - 2),
                      std::wstring_view(text).substr(share_end));
  }
  if (text.size() >= 3 && is_drive_letter(text[0]) && text[1] == L':' && text[2] == L'\\') {
    return join_clean(LR"(\\?\)" + text.substr(0, 2), std::wstring_view(text).substr(2));
  }
  if (text.size() >= 2 && text[1] == L':') {
    // "C:x", relative to the current folder of that drive. Windows' clean-up
    // trims the dots and spaces at the end of its last name.
    const std::wstring full = full_path_name(text);
    return full.empty() ? path : extended_length(full);
  }
  if (text.front() == L'\\') {
    // "\x", on the current drive; the same.
    const std::wstring full = full_path_name(text);
    return full.empty() ? path : extended_length(full);
  }
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (error || !current.is_absolute()) return path;
  return extended_length(current.native() + L'\\' + text);
}

std::wstring classic_form(const std::filesystem::path& path) {
  std::wstring text = extended_length(path).native();
  if (starts_with(text, LR"(\\?\UNC\)")) return LR"(\\)" + text.substr(8);
  if (starts_with(text, LR"(\\?\)")) return text.substr(4);
  return text;
}

}  // namespace tradutor
