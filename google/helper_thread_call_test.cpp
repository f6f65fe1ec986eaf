#include "google/helper_thread_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(HelperThreadCallTest, GivesBackTheResultOrWhatTheCallThrew) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id helper;
  EXPECT_EQ(call_with_time_limit<std::string>(
                [&helper] {
                  helper = std::this_thread::get_id();
                  return std::string("http://127.0.0.1:3128");
                },
                60s, {}),
            "http://127.0.0.1:3128");
  EXPECT_NE(helper, caller);
  EXPECT_THROW(
      call_with_time_limit<int>([]() -> int { throw std::runtime_error("sem proxy"); }, 60s, {}),
      std::runtime_error);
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

// How the caller gives up on a call that has not returned: the limit, or a
// stop asked for while it waits.
struct GivingUp {
  const char* name;
  std::chrono::milliseconds limit;
  bool stop;  // asked for 100 ms into the wait
};

void PrintTo(const GivingUp& way, std::ostream* out) { *out << way.name; }

class HelperThreadGivingUpTest : public ::testing::TestWithParam<GivingUp> {};

TEST_P(HelperThreadGivingUpTest, LeavesTheCallBehindAndItsLateResultIsDropped) {
  // The call blocks until the test lets it go, which it does only once the
  // caller has given up; had the wait gone on, the call would find itself
  // never let go (after a minute, a guard against a hang).
  std::promise<void> let_go;
  std::shared_future<void> go = let_go.get_future().share();
  auto result_gone = std::make_shared<std::promise<void>>();
  std::future<void> gone = result_gone->get_future();
  auto call_gone = std::make_shared<std::promise<void>>();
  std::future<void> inputs_gone = call_gone->get_future();
  std::atomic<bool> was_let_go{false};
  std::stop_source stop;
  std::jthread stopper;
  if (GetParam().stop) {
    stopper = std::jthread([&stop] {
      std::this_thread::sleep_for(100ms);
      stop.request_stop();
    });
  }

  const auto began = Clock::now();
  // Made anew for the one call, so that nothing but the helper keeps it.
  const auto call = [&] {
    return [go, result_gone, inputs = std::make_shared<Witness>(call_gone), &was_let_go] {
      was_let_go = go.wait_for(60s) == std::future_status::ready;
      return Witness(result_gone);
    };
  };
  if (GetParam().stop) {
    EXPECT_THROW(call_with_time_limit<Witness>(call(), GetParam().limit, stop.get_token()),
                 BatchStopped);
  } else {
    EXPECT_FALSE(call_with_time_limit<Witness>(call(), GetParam().limit, stop.get_token()));
  }
  const auto waited = Clock::now() - began;
  EXPECT_GE(waited, GetParam().stop ? 100ms : GetParam().limit);
  EXPECT_LT(waited, 10s) << "the caller waited for the call";

  let_go.set_value();
  // Both go once the helper is done with them: the result it made and the
  // inputs the call owned. Under AddressSanitizer any touch of what the
  // caller had would show.
  gone.wait();
  inputs_gone.wait();
  EXPECT_TRUE(was_let_go);
}

INSTANTIATE_TEST_SUITE_P(Ways, HelperThreadGivingUpTest,
                         ::testing::Values(GivingUp{"TheLimit", 200ms, false},
                                           GivingUp{"AStop", 60s, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tradutor
