// Windows only: the names in a folder, read with the system's own calls,
// which take the extended-length form of a path (extended_path.h) past 260
// characters.
#pragma once

#include <filesystem>
#include <vector>

namespace tradutor {

// Puts the names of the entries of `folder` ("." and ".." left out) into
// `names`. Returns 0, or the system's error when the folder cannot be read
// to its end.
unsigned long list_folder_names(const std::filesystem::path& folder,
                                std::vector<std::filesystem::path>& names);

}  // namespace tradutor
