// What both systems' halves of RealFileSystem (real_file_system_posix.cpp,
// real_file_system_windows.cpp) hold while they read or write a file: the
// guards that make whatever fails leave nothing open and nothing half made,
// and the buffer a whole file is read into. Nothing here calls the system:
// each half makes its own calls, and names its own close and removal where
// it uses the guards.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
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

// A whole file read into memory: each read goes into space(), and filled()
// says how much it brought. It starts one byte larger than the size the
// system gave, so that the end shows without growing it, and doubles when
// full (a file that grew meanwhile).
class WholeFileBuffer {
 public:
  explicit WholeFileBuffer(std::size_t size) : content_(size + 1, '\0') {}

  // Where the next read goes: at most kMostAtOnce bytes.
  std::span<char> space() {
    if (filled_ == content_.size()) content_.resize(content_.size() * 2);
    return {content_.data() + filled_, std::min(content_.size() - filled_, kMostAtOnce)};
  }
  void filled(std::size_t count) { filled_ += count; }
  // What was read, once the last read brought nothing.
  std::string take() {
    content_.resize(filled_);
    return std::move(content_);
  }

 private:
  std::string content_;
  std::size_t filled_ = 0;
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
