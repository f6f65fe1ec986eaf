// The inside of the sweep of temporary files (temporary_files.h), for its
// files alone: what each system gives it, in temporary_files_posix.cpp or
// temporary_files_windows.cpp (the one the build compiles). Neither fails:
// what cannot be read or removed is left as it is.
#pragma once

#include <filesystem>
#include <vector>

namespace tradutor::platform {

// The names of the entries of `folder`, as far as they can be read.
std::vector<std::filesystem::path> names_in(const std::filesystem::path& folder);

// Removes `path` when it is a regular file (not a link, which is not
// followed), belongs to the user this process runs as, and last changed more
// than kStaleAfter before `now`.
void remove_if_stale(const std::filesystem::path& path, std::filesystem::file_time_type now);

}  // namespace tradutor::platform
