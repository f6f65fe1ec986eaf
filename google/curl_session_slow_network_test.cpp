// Transfers on a slow network: a name resolution that takes seconds, or is
// never answered (testing/service/slow_resolver.h). A stop asked for from another
// thread leaves at once, and neither a stop, nor the connect time-out, nor
// the session's end waits for the resolution to finish. The same for a TLS
// handshake that is never answered.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "google/curl_session.h"
#include "testing/service/silent_listener.h"
#include "testing/service/slow_resolver.h"
#include "testing/service/trusted_fake_service.h"
#include "translation/interfaces.h"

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

CurlLimits test_limits() { return {5s, 10s, 5s, 1 << 20}; }

bool a_name_is_held() {
  const SlowResolutions now = slow_resolutions();
  return now.begun > now.ended;
}

// Asks `stop` for a stop, from a thread of its own, once `state` holds and
// has held for `hold`; `at` is when.
std::jthread stop_once(std::stop_source& stop, std::function<bool()> state,
                       std::optional<Clock::time_point>& at,
                       std::chrono::milliseconds hold = 100ms) {
  return std::jthread([&stop, state = std::move(state), &at, hold](const std::stop_token& end) {
    const auto give_up = Clock::now() + 30s;
    while (!state() && !end.stop_requested() && Clock::now() < give_up) {
      std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(hold);
    at = Clock::now();
    stop.request_stop();
  });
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

TEST_F(CurlSessionSlowNetworkTest, ATransferWaitsThroughANameResolutionThatEnds) {
  CurlSession session(test_limits());
  std::jthread answer([](const std::stop_token& end) {
    while (!a_name_is_held() && !end.stop_requested()) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(300ms);
    release_held_names();
  });

  const HttpExchange exchange = session.post_form(url_through(kHeldName), "q=Hello");

  EXPECT_EQ(exchange.failure, TransferFailure::kNone) << exchange.failure_detail;
  EXPECT_EQ(exchange.status, 200);
  EXPECT_EQ(resolutions(), (SlowResolutions{1, 1}));
  EXPECT_EQ(service_.request_count(), 1u);
}

TEST_F(CurlSessionSlowNetworkTest, AStopDuringANameResolutionLeavesWithoutWaitingForIt) {
  std::optional<Clock::time_point> stopped_at;
  std::optional<Clock::time_point> left_at;
  {
    std::stop_source stop;
    CurlSession session(test_limits(), stop.get_token());
    const std::jthread stopper = stop_once(stop, a_name_is_held, stopped_at);
    EXPECT_THROW(session.post_form(url_through(kHeldName), "q=Hello"), BatchStopped);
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
  CurlSession session(limits);

  const HttpExchange exchange = session.post_form(url_through(kHeldName), "q=Hello");

  EXPECT_EQ(exchange.failure, TransferFailure::kTimedOut) << exchange.failure_detail;
  EXPECT_EQ(resolutions(), (SlowResolutions{1, 0})) << "the time-out waited for the name";

  // The same session still reaches the service once names are answered.
  release_held_names();
  const HttpExchange next = session.post_form(service_.base_url() + kPath, "q=Hello");
  EXPECT_EQ(next.failure, TransferFailure::kNone) << next.failure_detail;
  EXPECT_EQ(next.status, 200);
}

// The TLS handshake runs on the program's own socket: a stop while a peer
// never answers it leaves at once.
TEST_F(CurlSessionSlowNetworkTest, AStopDuringATlsHandshakeThatIsNeverAnsweredLeavesAtOnce) {
  tradutor::test::SilentListener peer;
  // A TLS record of the handshake, the client's hello.
  const auto hello_sent = [&] {
    const std::string& heard = peer.heard();
    return heard.size() >= 6 && heard[0] == '\x16' && heard[5] == '\x01';
  };
  std::optional<Clock::time_point> stopped_at;
  std::stop_source stop;
  CurlSession session(test_limits(), stop.get_token());
  // A first handshake, with the service, loads the trusted certificates,
  // which the session keeps: work of its own, not a wait, that takes seconds
  // under the sanitizers and that no stop cuts short.
  ASSERT_EQ(session.post_form(service_.base_url() + kPath, "q=Hello").status, 200);
  const std::jthread stopper = stop_once(stop, hello_sent, stopped_at, 500ms);

  EXPECT_THROW(session.post_form("https://" + peer.address() + kPath, "q=Hello"), BatchStopped);
  const Clock::time_point left_at = Clock::now();

  ASSERT_TRUE(stopped_at.has_value()) << "heard: " << peer.heard().size() << " bytes";
  EXPECT_TRUE(hello_sent()) << "the stop came before the handshake";
  // Well inside the session's own limits (5 s), which would end it else.
  EXPECT_LT(left_at - *stopped_at, 2s);
}

}  // namespace
}  // namespace tradutor
