// Real faults a child process (see child_process.h) can make for itself
// without touching the machine: giving up root's powers, so that permission
// bits bind, and a small private file system that fills up or is read-only.
// Linux only; call them only in a child.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tradutor::test {

// When the process runs as root, becomes the user and group "nobody"
// (65534) so that permission bits bind it. Returns false if that failed.
bool drop_privileges();

// Mounts a fresh tmpfs of `bytes` bytes on the folder `at`, in a mount
// namespace of this process alone (a user namespace too when not root).
// Returns an empty string on success, else why it could not be done (the
// machine may forbid namespaces; callers then skip).
std::string mount_private_tmpfs(const std::filesystem::path& at, std::size_t bytes);

// Makes the tmpfs mounted by mount_private_tmpfs read-only. Returns false if
// that failed.
bool remount_read_only(const std::filesystem::path& at);

}  // namespace tradutor::test
