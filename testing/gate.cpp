#include "testing/gate.h"

namespace tradutor::test {

void Gate::pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++arrivals_;
  changed_.notify_all();
  changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
}

void Gate::open() {
  const std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

int Gate::arrivals() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return arrivals_;
}

}  // namespace tradutor::test
