// BatchThread: the one worker thread a batch runs on.
//
// It runs one piece of work at a time, each on a thread of its own that the
// next start (or the end of this object) joins once the work has ended. The
// window's thread waits for the work only where it says so (wait_until, and
// this object's end), and only at the end of the program.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tradutor::app {

class BatchThread {
 public:
  using Clock = std::chrono::steady_clock;

  BatchThread() = default;
  // Waits for the work under way, if any, to end.
  ~BatchThread();
  BatchThread(const BatchThread&) = delete;
  BatchThread& operator=(const BatchThread&) = delete;

  // Runs `work`, which must not throw, on a new thread. The earlier work
  // has ended. Throws std::system_error when no thread can be had.
  void start(std::function<void()> work);

  // Waits until the work has ended, or until `deadline`: whether it has.
  // True when none was started.
  bool wait_until(Clock::time_point deadline);

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace tradutor::app
