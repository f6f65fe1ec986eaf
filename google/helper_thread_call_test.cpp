#include "google/helper_thread_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tradutor {
namespace {

using namespace std::chrono_literals;

struct Stop {};

TEST(HelperThreadCallTest, CallsTheHookWhileTheCallBlocks) {
  // The call ends only once the hook has been called three times: it can
  // only return if the hook runs while the call blocks.
  std::promise<void> hooked_enough;
  std::shared_future<void> released = hooked_enough.get_future().share();
  int hook_calls = 0;
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id helper;
  const std::string result = call_on_helper_thread<std::string>(
      [released, &helper] {
        helper = std::this_thread::get_id();
        released.wait();
        return std::string("http://127.0.0.1:3128");
      },
      [&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        if (++hook_calls == 3) hooked_enough.set_value();
      });
  EXPECT_EQ(result, "http://127.0.0.1:3128");
  EXPECT_GE(hook_calls, 3);
  EXPECT_NE(helper, caller);
}

TEST(HelperThreadCallTest, GivesBackWhatTheCallThrows) {
  EXPECT_THROW(
      call_on_helper_thread<int>([]() -> int { throw std::runtime_error("sem proxy"); }, {}),
      std::runtime_error);
  EXPECT_EQ(call_on_helper_thread<int>([] { return 7; }, {}), 7);
}

// Tells when it is destroyed, wherever that happens.
class Witness {
 public:
  explicit Witness(std::shared_ptr<std::promise<void>> gone) : gone_(std::move(gone)) {}
  Witness(Witness&& other) noexcept : gone_(std::move(other.gone_)) {}
  Witness& operator=(Witness&&) = delete;
  ~Witness() {
    if (gone_) gone_->set_value();
  }

 private:
  std::shared_ptr<std::promise<void>> gone_;
};

TEST(HelperThreadCallTest, AThrowFromTheHookLeavesAtOnceAndTheLateResultIsDropped) {
  // The call blocks until the test lets it go, which it does only once the
  // waiting has been abandoned; had the wait gone on, the call would find
  // itself never let go (after a minute, a guard against a hang).
  std::promise<void> let_go;
  std::shared_future<void> go = let_go.get_future().share();
  auto result_gone = std::make_shared<std::promise<void>>();
  std::future<void> gone = result_gone->get_future();
  auto call_gone = std::make_shared<std::promise<void>>();
  std::future<void> inputs_gone = call_gone->get_future();
  std::atomic<bool> was_let_go{false};

  EXPECT_THROW(call_on_helper_thread<Witness>(
                   [go, result_gone, inputs = std::make_shared<Witness>(call_gone), &was_let_go] {
                     was_let_go = go.wait_for(60s) == std::future_status::ready;
                     return Witness(result_gone);
                   },
                   [] { throw Stop{}; }),
               Stop);

  let_go.set_value();
  // Both go once the helper is done with them: the result it made and the
  // inputs the call owned. Under AddressSanitizer any touch of what the
  // caller had would show.
  gone.wait();
  inputs_gone.wait();
  EXPECT_TRUE(was_let_go);
}

}  // namespace
}  // namespace tradutor
