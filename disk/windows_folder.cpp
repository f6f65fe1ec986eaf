/*
 * Lists a folder with FindFirstFileExW and FindNextFileW over the pattern "folder\*". Every name
 * but "." and ".." is appended to names, and those already appended are kept even when an error is
 * returned.
 */
#include "disk/windows_folder.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace tradutor {

unsigned long list_folder_names(const std::filesystem::path& folder,
                                std::vector<std::filesystem::path>& names) {
  std::wstring pattern = folder.native();
  // The separator is added only when missing, so "C:\" becomes "C:\*" rather than "C:\\*". An
  // empty path leaves the bare pattern "*".
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    // No entry at all, as in an empty drive's root.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(std::wstring(name));
  } while (FindNextFileW(search, &entry));
  // Read before FindClose, which could replace the last error. ERROR_NO_MORE_FILES is the normal
  // end and maps to 0.
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : error;
}

}  // namespace tradutor
