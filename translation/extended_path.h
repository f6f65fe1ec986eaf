// Windows only: paths in the extended-length form, which Windows takes past
// its classic limit of 260 characters. The form turns off Windows' own
// clean-up of a path (no '/' taken for '\', no "." or ".." resolved, no
// relative path), so the path is made absolute and clean first. Unlike that
// clean-up, ours never changes a name: Windows trims the dots and spaces at
// the end of a name, so that a file or folder named so (which the system
// allows, and lists) could otherwise never be reached.
#pragma once

#include <filesystem>

namespace tradutor {

// `path` as "\\?\C:\..." (a drive) or "\\?\UNC\server\share\..." (a network
// folder): absolute, every '/' a '\', empty and "." parts dropped, ".." taken
// back (never past the drive or the share), every name kept as it is. A path
// already in that form (or in the device form "\\.\") is kept; one that
// cannot be made absolute is given back as it came, for Windows to refuse
// with its reason.
std::filesystem::path extended_length(const std::filesystem::path& path);

}  // namespace tradutor
