// call_with_time_limit: a call that can block for long (finding the proxy
// through WPAD or a setup script with libproxy, which has no time limit of
// its own) run on a short-lived helper thread, so that its caller can give up
// on it: when `limit` has passed, or at once when its stop is asked for.
//
// The helper touches nothing but the call (which owns its inputs: it is
// moved into the helper's state) and its own result; the caller and the
// helper share that state by shared ownership, so whichever is last destroys
// it. A call given up on is left to finish alone (the helper is detached),
// and its result is dropped with the state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

#include "translation/interfaces.h"

namespace tradutor {

namespace helper_thread_detail {

template <typename Result>
struct Shared {
  std::function<Result()> call;
  std::mutex mutex;
  std::condition_variable_any finished;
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
// threw); nothing when it has not returned within `limit`. Throws
// BatchStopped as soon as `stop` is asked for while it waits. Should no
// thread be had, the call runs on this thread, with no limit.
template <typename Result>
std::optional<Result> call_with_time_limit(std::function<Result()> call,
                                           std::chrono::milliseconds limit,
                                           const std::stop_token& stop) {
  using Shared = helper_thread_detail::Shared<Result>;
  auto shared = std::make_shared<Shared>();
  shared->call = std::move(call);
  try {
    std::thread([shared] { helper_thread_detail::run(*shared); }).detach();
  } catch (const std::system_error&) {
    helper_thread_detail::run(*shared);
  }
  std::unique_lock<std::mutex> lock(shared->mutex);
  if (!shared->finished.wait_for(lock, stop, limit, [&shared] { return shared->done; })) {
    if (stop.stop_requested()) throw BatchStopped();
    return std::nullopt;
  }
  if (shared->error) std::rethrow_exception(shared->error);
  return std::move(shared->result);
}

}  // namespace tradutor
