// call_on_helper_thread: a call that can block for seconds (finding the
// proxy through WPAD or a setup script, libproxy), run on a short-lived
// helper thread of its own while the calling thread waits for it through its
// wait hook, as it waits for a transfer.
//
// The helper touches nothing but the call (which owns its inputs: it is
// moved into the helper's state) and its own result; the calling thread and
// the helper share that state by shared ownership, so whichever is last
// destroys it. What the hook throws leaves at once: the helper is left to
// finish alone (it is detached), and its result is dropped with the state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "translation/translator.h"

namespace tradutor {

namespace helper_thread_detail {

template <typename Result>
struct Shared {
  std::function<Result()> call;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::optional<Result> result;
  std::exception_ptr error;
};

template <typename Result>
void run(Shared<Result>& shared) noexcept {
  std::optional<Result> result;
  std::exception_ptr error;
  try {
    result.emplace(shared.call());
  } catch (...) {
    error = std::current_exception();
  }
  const std::lock_guard<std::mutex> lock(shared.mutex);
  if (result) shared.result.emplace(std::move(*result));
  shared.error = error;
  shared.done = true;
  shared.finished.notify_all();
}

}  // namespace helper_thread_detail

// Runs `call` on a helper thread and returns its result (or throws what it
// threw), calling `while_waiting` (when not empty) before each wait of at
// most `slice` until the call is done. Whatever `while_waiting` throws
// leaves at once, the call still under way. Should no thread be had, the
// call runs on this thread.
template <typename Result>
Result call_on_helper_thread(std::function<Result()> call, const WaitHook& while_waiting,
                             std::chrono::milliseconds slice = std::chrono::milliseconds(20)) {
  using Shared = helper_thread_detail::Shared<Result>;
  auto shared = std::make_shared<Shared>();
  shared->call = std::move(call);
  try {
    std::thread([shared] { helper_thread_detail::run(*shared); }).detach();
  } catch (const std::system_error&) {
    helper_thread_detail::run(*shared);
  }
  std::unique_lock<std::mutex> lock(shared->mutex);
  while (!shared->done) {
    if (while_waiting) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
    shared->finished.wait_for(lock, slice, [&shared] { return shared->done; });
  }
  if (shared->error) std::rethrow_exception(shared->error);
  return std::move(*shared->result);
}

}  // namespace tradutor
