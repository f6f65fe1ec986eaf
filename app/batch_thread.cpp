#include "app/batch_thread.h"

#include <utility>

namespace tradutor::app {

BatchThread::~BatchThread() {
  if (thread_.joinable()) thread_.join();
}

void BatchThread::start(std::function<void()> work) {
  if (thread_.joinable()) thread_.join();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
  }
  try {
    thread_ = std::thread([this, work = std::move(work)] {
      work();
      const std::lock_guard<std::mutex> lock(mutex_);
      running_ = false;
      ended_.notify_all();
    });
  } catch (...) {
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    throw;
  }
}

bool BatchThread::wait_until(Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ended_.wait_until(lock, deadline, [this] { return !running_; })) return false;
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  return true;
}

}  // namespace tradutor::app
