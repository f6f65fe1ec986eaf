// What both systems' halves of RealFileSystem (real_file_system_posix.cpp,
// real_file_system_windows.cpp) hold while they read or write a file, so
// that whatever fails leaves nothing open and nothing half made. Nothing
// here calls the system: each half names its own call (its close, its
// removal) where it uses these.
#pragma once

#include <cstddef>
#include <utility>

namespace tradutor {

// The most that is read or written in one call.
inline constexpr std::size_t kMostAtOnce = std::size_t{1} << 24;

// An open C runtime descriptor, closed by `Close` (the system's close) when it goes.
template <int (*Close)(int)>
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) Close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }
  // Closes now, reporting the error a close can bring (a delayed write); a
  // false answer has left its error in errno.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return Close(fd) == 0;
  }

 private:
  int fd_;
};

// Calls `remove` (which never fails) when it goes, unless told to keep what
// it would remove: a file we created, if what we created it for fails.
template <typename Remove>
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(Remove remove) : remove_(std::move(remove)) {}
  ~RemoveUnlessKept() {
    if (!kept_) remove_();
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  void keep() { kept_ = true; }

 private:
  Remove remove_;
  bool kept_ = false;
};

}  // namespace tradutor
