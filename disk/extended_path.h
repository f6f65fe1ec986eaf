// Windows only: paths in the extended-length form, which Windows takes past
// its classic limit of 260 characters. The form turns off Windows' own
// clean-up of a path (no '/' taken for '\', no "." or ".." resolved, no
// relative path), so the path is made absolute and clean first. Unlike that
// clean-up, ours never changes a name: Windows trims the dots and spaces at
// the end of a name, so that a file or folder named so (which the system
// allows, and lists) could otherwise never be reached.
#pragma once

#include <filesystem>
#include <string>

namespace tradutor {

// `path` as "\\?\C:\..." (a drive) or "\\?\UNC\server\share\..." (a network
// folder): absolute, every '/' a '\', empty and "." parts dropped, ".." taken
// back (never past the drive or the share), every name kept as it is. A path
// already in that form (or in the device form "\\.\") is kept; one that
// cannot be made absolute is given back as it came, for Windows to refuse
// with its reason.
std::filesystem::path extended_length(const std::filesystem::path& path);

// `path` as a program that knows only Windows' classic rules names it:
// extended_length's form without its prefix ("C:\Legendas\Filme.srt",
// "\\servidor\legendas\Filme.srt"). A path that extended_length gives back
// as it came is given back so.
std::wstring classic_form(const std::filesystem::path& path);

// GetFullPathNameW's answer for `path`: absolute, cleaned up by Windows' own
// rules (which trim the dots and spaces at the end of the last name, and
// answer "\\.\CON" for a name the system takes for a device); empty when it
// fails. A path in the long form comes back as it is.
std::wstring full_path_name(const std::wstring& path);

}  // namespace tradutor
