#include "testing/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tradutor::test {

FolderWatch::FolderWatch(const std::filesystem::path& folder)
    : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
  if (fd_ < 0) throw std::runtime_error("inotify_init1() failed");
  if (::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    ::close(fd_);
    throw std::runtime_error("inotify_add_watch() failed");
  }
}

FolderWatch::~FolderWatch() { ::close(fd_); }

bool FolderWatch::wait_for(const std::function<bool(const std::filesystem::path&)>& wanted,
                           pid_t maker, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  alignas(inotify_event) char buffer[64 * 1024];
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd ready{fd_, POLLIN, 0};
    // Wakes now and then to see whether the maker is still there.
    if (::poll(&ready, 1, 20) < 0 && errno != EINTR) throw std::runtime_error("poll() failed");
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && wanted(std::filesystem::path(event->name))) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    if (got <= 0) {
      // Whether it has ended, leaving it to be waited for.
      siginfo_t ended{};
      if (::waitid(P_PID, static_cast<id_t>(maker), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
          ended.si_pid == maker) {
        return false;
      }
    }
  }
  return false;
}

}  // namespace tradutor::test
