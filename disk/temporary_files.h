// The temporary files of a safe write (see RealFileSystem::write_new): their
// names, and the sweep that removes those a killed run left behind.
//
// A temporary file is named "." "tradutor-" 16 lower-case hex digits ".tmp":
// short whatever the target's name, hidden on Linux (hidden by its attribute
// on Windows), and never ending in ".srt", so that no batch takes it for a
// subtitle. A write changes its temporary file until the moment it is moved
// into place, so one that has not changed for kStaleAfter belongs to no
// running write: its run was killed, or the machine lost power.
//
// The names are the same on every system (temporary_files.cpp); the sweep is
// each system's own, whole (temporary_files_posix.cpp,
// temporary_files_windows.cpp: the build compiles one).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace tradutor {

inline constexpr std::chrono::minutes kStaleAfter{10};

// The temporary file name for the random `tag`.
std::string temporary_name(std::uint64_t tag);

// Whether `name` (a bare file name) is exactly such a temporary file name.
bool is_temporary_name(const std::filesystem::path& name);

// The system's exclusive create of a new file for writing: its descriptor,
// or -1 with `error` set.
using CreateNew = int (*)(const std::filesystem::path& path, std::error_code& error);

// Creates a temporary file beside `target` with `create_new`, under a name
// with a random tag, another while the name is taken, up to a few tries.
// Returns its path and its descriptor. Throws Failure (about the output) when
// a create fails otherwise or every name was taken.
std::pair<std::filesystem::path, int> create_temporary_beside(const std::filesystem::path& target,
                                                              CreateNew create_new);

// Removes from `folder` (not below it) every entry that is a temporary file of
// ours left behind: its name is exactly a temporary file name, it is a
// regular file (never a folder or a link, which is not followed), it belongs
// to the user this process runs as, and it last changed more than kStaleAfter
// before `now`. Nothing else is touched. Never fails: whatever cannot be read
// or removed is left as it is, silently.
void remove_stale_temporaries(const std::filesystem::path& folder,
                              std::filesystem::file_time_type now) noexcept;

}  // namespace tradutor
