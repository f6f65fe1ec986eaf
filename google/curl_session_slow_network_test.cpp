// Transfers on a slow network: a name resolution that takes seconds, or is
// never answered (testing/slow_resolver.h). The wait hook keeps being called
// through it, and neither a stop (the hook throwing), nor the connect
// time-out, nor the session's end waits for the resolution to finish. The
// same for a TLS handshake that is never answered.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "google/curl_session.h"
#include "testing/silent_listener.h"
#include "testing/slow_resolver.h"
#include "testing/trusted_fake_service.h"

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::tradutor::test::release_held_names;
using ::tradutor::test::slow_resolutions;
using ::tradutor::test::SlowResolutions;
using ::tradutor::test::TrustedFakeService;

constexpr const char* kPath = "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t";
constexpr const char* kHeldName = "held.slow.test";

// What the window's hook throws to stop a batch: not a Failure.
struct Stopped {};

CurlLimits test_limits() { return {5s, 10s, 5s, 1 << 20}; }

bool a_name_is_held() {
  const SlowResolutions now = slow_resolutions();
  return now.begun > now.ended;
}

class CurlSessionSlowNetworkTest : public ::testing::Test {
 protected:
  // Leaves no resolution held for the next test.
  void TearDown() override {
    release_held_names();
    const auto give_up = Clock::now() + 10s;
    while (a_name_is_held() && Clock::now() < give_up) std::this_thread::sleep_for(10ms);
  }

  // What the resolver did during this test.
  SlowResolutions resolutions() const {
    const SlowResolutions now = slow_resolutions();
    return {now.begun - before_.begun, now.ended - before_.ended};
  }

  // The service's address with `host` in place of its numbers.
  std::string url_through(const std::string& host) const {
    std::string url = service_.base_url() + kPath;
    const std::string numbers = "127.0.0.1";
    url.replace(url.find(numbers), numbers.size(), host);
    return url;
  }

  const SlowResolutions before_ = slow_resolutions();
  TrustedFakeService service_;
};

TEST_F(CurlSessionSlowNetworkTest, TheHookIsCalledThroughANameResolution) {
  // The name is answered only once the hook has been called this often
  // while it was held, so the transfer can end well only if it was.
  constexpr int kCallsToRelease = 25;
  int calls_while_held = 0;
  CurlSession session(test_limits(), [&] {
    if (a_name_is_held() && ++calls_while_held == kCallsToRelease) release_held_names();
  });

  const HttpExchange exchange = session.post_form(url_through(kHeldName), "q=Hello");

  EXPECT_EQ(exchange.failure, TransferFailure::kNone) << exchange.failure_detail;
  EXPECT_EQ(exchange.status, 200);
  EXPECT_GE(calls_while_held, kCallsToRelease);
  EXPECT_EQ(resolutions(), (SlowResolutions{1, 1}));
  EXPECT_EQ(service_.request_count(), 1u);
}

TEST_F(CurlSessionSlowNetworkTest, AStopDuringANameResolutionLeavesWithoutWaitingForIt) {
  std::optional<Clock::time_point> stopped_at;
  std::optional<Clock::time_point> left_at;
  {
    int calls_while_held = 0;
    CurlSession session(test_limits(), [&] {
      if (a_name_is_held() && ++calls_while_held == 5) {
        stopped_at = Clock::now();
        throw Stopped();
      }
    });
    EXPECT_THROW(session.post_form(url_through(kHeldName), "q=Hello"), Stopped);
    left_at = Clock::now();
    // The session ends here, with its resolution still held.
  }

  // Neither leaving post_form nor the session's end waited for the name.
  EXPECT_EQ(resolutions(), (SlowResolutions{1, 0}));
  ASSERT_TRUE(stopped_at.has_value());
  EXPECT_LT(*left_at - *stopped_at, 1s);
  EXPECT_EQ(service_.request_count(), 0u);
}

TEST_F(CurlSessionSlowNetworkTest, TheConnectTimeOutDuringANameResolutionWaitsNoLonger) {
  CurlLimits limits = test_limits();
  limits.connect_timeout = 300ms;
  int calls_while_held = 0;
  CurlSession session(limits, [&] {
    if (a_name_is_held()) ++calls_while_held;
  });

  const HttpExchange exchange = session.post_form(url_through(kHeldName), "q=Hello");

  EXPECT_EQ(exchange.failure, TransferFailure::kTimedOut) << exchange.failure_detail;
  EXPECT_GT(calls_while_held, 0);
  EXPECT_EQ(resolutions(), (SlowResolutions{1, 0})) << "the time-out waited for the name";

  // The same session still reaches the service once names are answered.
  release_held_names();
  const HttpExchange next = session.post_form(service_.base_url() + kPath, "q=Hello");
  EXPECT_EQ(next.failure, TransferFailure::kNone) << next.failure_detail;
  EXPECT_EQ(next.status, 200);
}

// The TLS handshake runs on the program's own socket: a peer that never
// answers it keeps the hook called, and a stop leaves at once.
TEST_F(CurlSessionSlowNetworkTest, TheHookIsCalledThroughATlsHandshakeThatIsNeverAnswered) {
  tradutor::test::SilentListener peer;
  // A TLS record of the handshake, the client's hello.
  const auto hello_sent = [&] {
    const std::string& heard = peer.heard();
    return heard.size() >= 6 && heard[0] == '\x16' && heard[5] == '\x01';
  };
  std::optional<Clock::time_point> stopped_at;
  int calls_after_hello = 0;
  CurlSession session(test_limits(), [&] {
    if (hello_sent() && ++calls_after_hello == 10) {
      stopped_at = Clock::now();
      throw Stopped();
    }
  });

  EXPECT_THROW(session.post_form("https://" + peer.address() + kPath, "q=Hello"), Stopped);
  const Clock::time_point left_at = Clock::now();

  ASSERT_TRUE(stopped_at.has_value()) << "heard: " << peer.heard().size() << " bytes";
  EXPECT_LT(left_at - *stopped_at, 1s);
}

}  // namespace
}  // namespace tradutor
