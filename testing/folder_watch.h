// FolderWatch: waits for an entry to appear in a folder, told by the kernel
// (inotify) the moment it is made, so that a test can act at that very
// moment, for example kill the process that is making it. Linux only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace tradutor::test {

class FolderWatch {
 public:
  // Starts watching `folder`: what is made from now on is seen.
  explicit FolderWatch(const std::filesystem::path& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits until an entry whose name `wanted` takes is made or moved into the
  // folder, and returns true at once; false when the process `maker` ends
  // first, or `limit` passes.
  bool wait_for(const std::function<bool(const std::filesystem::path&)>& wanted, pid_t maker,
                std::chrono::milliseconds limit);

 private:
  int fd_;
};

}  // namespace tradutor::test
