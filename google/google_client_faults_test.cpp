// The client's walk over the endpoints: what it does when the service blocks
// it, fails for a while, sends garbage or does not answer, and where later
// requests start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "google/google_client.h"
#include "testing/service/google_client_fixture.h"
#include "testing/service/refusing_port.h"
#include "testing/service/service_reasons.h"

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Fault = ::tradutor::test::Fault;
using FakeEndpoint = ::tradutor::test::FakeEndpoint;
using FakeHost = ::tradutor::test::FakeHost;
using Kind = Fault::Kind;

// The four endpoints in the order the client walks them. The first three are on the googleapis
// host and the last on clients5, as the host-wide faults below show.
constexpr FakeEndpoint kDict = FakeEndpoint::kDictChromeEx;
constexpr FakeEndpoint kGtx = FakeEndpoint::kGtx;
constexpr FakeEndpoint kAt = FakeEndpoint::kAt;
constexpr FakeEndpoint kClients5 = FakeEndpoint::kClients5;

using test::kAllBlocked;
using test::kInvalid;
using test::kNoConnection;
using test::kTimedOut;

// The reason expected when an answer is longer than max_answer_bytes.
constexpr const char* kTooLarge = "a resposta do serviço de tradução é grande demais";
// A smaller limit than the real one, so that answers past it cost little.
constexpr std::size_t kAnswerLimit = 100'000;

// The expected reason for a lasting server error. For example, unavailable(503) ends in "(erro
// HTTP 503)".
std::string unavailable(int status) {
  return "o serviço de tradução está indisponível no momento (erro HTTP " + std::to_string(status) +
         ")";
}
// The expected reason for a refusal such as 400 or 404, which is neither a block nor a server
// error.
std::string refused(int status) {
  return "o serviço de tradução recusou o pedido (erro HTTP " + std::to_string(status) + ")";
}

// One row of a parameterised suite: the fault to inject, and the reason the request fails with
// when that fault is met everywhere.
struct FaultCase {
  std::string name;
  Fault fault;
  std::string reason;  // the failure it gives when every endpoint gives it
};

// Lets gtest print a failing row by its name instead of by its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Names each instance after its row, so row names must be unique and valid in a test name.
std::string case_name(const ::testing::TestParamInfo<FaultCase>& row) { return row.param.name; }

using GoogleClientFaultsTest = GoogleClientFixture;

// Answers that are no translation: the next endpoint has its turn at once.

std::vector<FaultCase> no_translation_cases() {
  // There are four groups: blocks (429, 403, redirects to a sorry page, a 503 carrying the block
  // page, a sorry page served as 200) give kAllBlocked; 400 and 404 give a refusal; bodies that
  // cannot be read as a translation give kInvalid; one byte past the limit gives kTooLarge. None
  // of them brings a pause, not even the 503 with the block page.
  return {
      {"TooManyRequests", Fault::http_status(429), kAllBlocked},
      {"Forbidden", Fault::http_status(403), kAllBlocked},
      {"RedirectToSorry", Fault::http_status(302), kAllBlocked},
      {"RedirectToAnotherHostsSorry", Fault::of(Kind::kSorryElsewhere), kAllBlocked},
      {"UnavailableWithTheBlockPage", Fault::block_page(503), kAllBlocked},
      {"SorryPageWith200", Fault::of(Kind::kSorryPage), kAllBlocked},
      {"BadRequest", Fault::http_status(400), refused(400)},
      {"NotFound", Fault::http_status(404), refused(404)},
      {"HtmlPage", Fault::of(Kind::kHtmlPage), kInvalid},
      {"EmptyBody", Fault::of(Kind::kEmptyBody), kInvalid},
      {"MalformedJson", Fault::of(Kind::kMalformedJson), kInvalid},
      {"TruncatedJson", Fault::of(Kind::kTruncatedJson), kInvalid},
      {"OtherShape", Fault::of(Kind::kOtherShape), kInvalid},
      {"NoText", Fault::of(Kind::kNoText), kInvalid},
      {"EverySegmentNull", Fault::of(Kind::kNullSegments), kInvalid},
      {"PastTheSizeLimit", Fault::huge_answer(kAnswerLimit + 1), kTooLarge},
  };
}

class GoogleClientGiveWayTest : public GoogleClientFixture,
                                public ::testing::WithParamInterface<FaultCase> {
 protected:
  // Hides the fixture's make_client, so both tests of this suite run with the small limit the
  // PastTheSizeLimit row depends on.
  std::unique_ptr<GoogleTranslator> make_client() {
    GoogleTranslatorOptions options = this->options();
    options.max_answer_bytes = kAnswerLimit;
    return GoogleClientFixture::make_client(options);
  }
};

TEST_P(GoogleClientGiveWayTest, TheNextEndpointTranslatesAtOnce) {
  // Only dict-chrome-ex is faulted, so gtx, the next in the walk, answers.
  service_.fail_endpoint(kDict, GetParam().fault);
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello world", "pt"), "Olá mundo");

  // A single request per endpoint shows that none of these answers earns a second try.
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kGtx));  // no second try, no /sorry/ page
  EXPECT_THAT(pauses_, IsEmpty());
}

TEST_P(GoogleClientGiveWayTest, OnEveryEndpointFailsWithItsReason) {
  // Faulting both hosts covers all four endpoints, so the walk reaches its end and fails.
  service_.fail_host(FakeHost::kGoogleapis, GetParam().fault);
  service_.fail_host(FakeHost::kClients5, GetParam().fault);
  const auto client = make_client();

  // failure_of gives the message of the failure the call throws.
  EXPECT_EQ(failure_of([&] { client->translate("Hello world", "pt"); }), GetParam().reason);

  EXPECT_THAT(endpoints(), ElementsAre(kDict, kGtx, kAt, kClients5));
  EXPECT_THAT(pauses_, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, GoogleClientGiveWayTest,
                         ::testing::ValuesIn(no_translation_cases()), case_name);

// A block, garbage and a refusal in a row do not end the walk. Clients5 is left alone and answers
// with the fake's word-by-word translation.
TEST_F(GoogleClientFaultsTest, WalksTheEndpointsInOrder) {
  service_.fail_endpoint(kDict, Fault::http_status(429));
  service_.fail_endpoint(kGtx, Fault::of(Kind::kEmptyBody));
  service_.fail_endpoint(kAt, Fault::http_status(400));
  const auto client = make_client();

  EXPECT_EQ(client->translate("good night", "pt"), "bom noite");
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kGtx, kAt, kClients5));
}

// Faults are given in walk order. A shorter vector leaves the later endpoints working.
struct MixCase {
  std::string name;
  std::vector<Fault> faults;  // for dict-chrome-ex, gtx, at and clients5
  std::string reason;
};

void PrintTo(const MixCase& c, std::ostream* out) { *out << c.name; }

class GoogleClientMixTest : public GoogleClientFixture,
                            public ::testing::WithParamInterface<MixCase> {};

// Indexes a fixed list of four endpoints, so a row may hold at most four faults.
TEST_P(GoogleClientMixTest, FailsWithTheMostTellingReason) {
  for (std::size_t i = 0; i < GetParam().faults.size(); ++i) {
    service_.fail_endpoint(std::vector{kDict, kGtx, kAt, kClients5}[i], GetParam().faults[i]);
  }
  const auto client = make_client();

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), GetParam().reason);
}

// The rows rank the reasons: any block wins, even when it comes last after a 500. A server error
// beats refusals and garbage, as 503 beats 404 here. A refusal beats garbage.
INSTANTIATE_TEST_SUITE_P(
    Walks, GoogleClientMixTest,
    ::testing::Values(MixCase{"OneBlockAmongGarbage",
                              {Fault::of(Kind::kHtmlPage), Fault::http_status(404),
                               Fault::http_status(429), Fault::of(Kind::kOtherShape)},
                              kAllBlocked},
                      MixCase{"BlockedLast",
                              {Fault::http_status(400), Fault::of(Kind::kEmptyBody),
                               Fault::http_status(500), Fault::of(Kind::kSorryElsewhere)},
                              kAllBlocked},
                      MixCase{"ServerErrorAmongGarbage",
                              {Fault::of(Kind::kEmptyBody), Fault::http_status(503),
                               Fault::http_status(404), Fault::of(Kind::kMalformedJson)},
                              unavailable(503)},
                      MixCase{"RefusalAmongGarbage",
                              {Fault::of(Kind::kEmptyBody), Fault::of(Kind::kHtmlPage),
                               Fault::http_status(400), Fault::of(Kind::kOtherShape)},
                              refused(400)}),
    [](const auto& row) { return row.param.name; });

// Server errors: one more try on the same endpoint, then the next endpoint.

TEST_F(GoogleClientFaultsTest, TriesAServerErrorAgainOnTheSameEndpoint) {
  // Only the first request fails. The second, on the same endpoint after the single server-error
  // pause, succeeds.
  service_.fail_request(1, Fault::http_status(500));
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello", "pt"), "Olá");
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kDict));
  EXPECT_THAT(pauses_, ElementsAre(2s));
}

TEST_F(GoogleClientFaultsTest, ALastingServerErrorGivesWay) {
  // The 503 lasts, so dict-chrome-ex gets its one extra try and then gives way to gtx. Gtx adds no
  // pause because it answers.
  service_.fail_endpoint(kDict, Fault::http_status(503));
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello", "pt"), "Olá");
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kDict, kGtx));
  EXPECT_THAT(pauses_, ElementsAre(2s));
}

TEST_F(GoogleClientFaultsTest, ABlockAfterAServerErrorGivesWayAtOnce) {
  // The retry meets a block, which moves on at once without a second pause.
  service_.fail_request(1, Fault::http_status(503));
  service_.fail_request(2, Fault::http_status(429));
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello", "pt"), "Olá");
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kDict, kGtx));
  EXPECT_THAT(pauses_, ElementsAre(2s));
}

// With no server-error pauses, a 503 gets no extra try. Each endpoint is asked once, and the last
// reason is the 503.
TEST_F(GoogleClientFaultsTest, TriesAServerErrorAsManyTimesAsThereArePauses) {
  service_.fail_host(FakeHost::kGoogleapis, Fault::http_status(503));
  service_.fail_host(FakeHost::kClients5, Fault::http_status(503));
  GoogleTranslatorOptions options = this->options();
  options.server_error_pauses = {};
  const auto client = make_client(options);

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), unavailable(503));
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kGtx, kAt, kClients5));
}

// Failures of the network: more tries after growing pauses, then the request
// fails; no other endpoint is asked.

// Tiny time-outs, so that a hang costs little.
GoogleTranslatorOptions with_short_timeout(GoogleTranslatorOptions options) {
  // A hang or a stall ends after half a second instead of the default time-out.
  options.request_timeout = 500ms;
  return options;
}

class GoogleClientNetworkTest : public GoogleClientFixture,
                                public ::testing::WithParamInterface<FaultCase> {};

// The first two requests fail and the third succeeds. Every try stays on dict-chrome-ex, with the
// first two retry pauses between them.
TEST_P(GoogleClientNetworkTest, TriesAgainAfterGrowingPauses) {
  service_.fail_request(1, GetParam().fault);
  service_.fail_request(2, GetParam().fault);
  const auto client = make_client(with_short_timeout(options()));

  EXPECT_EQ(client->translate("Hello world", "pt"), "Olá mundo");

  EXPECT_THAT(endpoints(), ElementsAre(kDict, kDict, kDict));
  EXPECT_THAT(pauses_, ElementsAre(1s, 3s));
}

// One try plus one per retry pause makes four tries, all on the first endpoint. A network failure
// never moves the walk on.
TEST_P(GoogleClientNetworkTest, FailsWhenTheTriesRunOut) {
  service_.fail_endpoint(kDict, GetParam().fault);
  const auto client = make_client(with_short_timeout(options()));

  EXPECT_EQ(failure_of([&] { client->translate("Hello world", "pt"); }), GetParam().reason);

  EXPECT_THAT(endpoints(), ElementsAre(kDict, kDict, kDict, kDict));
  EXPECT_THAT(pauses_, ElementsAre(1s, 3s, 7s));
}

// A dropped connection means no connection, while a stall or a hang means a time-out.
INSTANTIATE_TEST_SUITE_P(
    Faults, GoogleClientNetworkTest,
    ::testing::Values(FaultCase{"DroppedConnection", Fault::of(Kind::kDropConnection),
                                kNoConnection},
                      FaultCase{"StallMidAnswer", Fault::of(Kind::kStallMidAnswer), kTimedOut},
                      FaultCase{"Hang", Fault::of(Kind::kHang), kTimedOut}),
    case_name);

// Here is the trace. Request 1 drops and gets the 1s pause. Request 2 is blocked and moves to gtx
// without a pause. Requests 3 and 4 drop and take 3s and 7s. Request 5 drops with no pause left,
// so the request fails after only two tries on gtx.
TEST_F(GoogleClientFaultsTest, CountsNetworkTriesOverTheWholeRequest) {
  service_.fail_request(1, Fault::of(Kind::kDropConnection));
  service_.fail_request(2, Fault::http_status(429));
  service_.fail_request(3, Fault::of(Kind::kDropConnection));
  service_.fail_request(4, Fault::of(Kind::kDropConnection));
  service_.fail_request(5, Fault::of(Kind::kDropConnection));
  const auto client = make_client();

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kNoConnection);
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kDict, kGtx, kGtx, kGtx));
  EXPECT_THAT(pauses_, ElementsAre(1s, 3s, 7s));
}

TEST_F(GoogleClientFaultsTest, TheLongestWalkStaysUnder45Seconds) {
  // With the pauses the program has: one more try after a server error,
  // three more after failures of the network.
  const GoogleTranslatorOptions defaults = options();
  // The fault layout below is correct only for these counts, so the test stops here if the
  // defaults change.
  ASSERT_EQ(defaults.server_error_pauses.size(), 1u) << "the faults below are laid out for one";
  ASSERT_EQ(defaults.retry_pauses.size(), 3u) << "the faults below are laid out for three";
  const auto server = defaults.server_error_pauses[0];
  const auto& network = defaults.retry_pauses;
  // Every endpoint: a server error, its one more try lost in the network,
  // then a server error again; the network tries run out on the last. Every
  // pause there is is waited out.
  for (int endpoint = 0; endpoint < 4; ++endpoint) {
    // On each endpoint: a 503, then the retry it earns drops, using one network pause, then the
    // next try gets a 503 again and the walk moves on. On clients5 the drop comes with every
    // network pause used, so request 11 ends the walk and request 12 is never sent.
    service_.fail_request(3 * endpoint + 1, Fault::http_status(503));
    service_.fail_request(3 * endpoint + 2, Fault::of(Kind::kDropConnection));
    service_.fail_request(3 * endpoint + 3, Fault::http_status(503));
  }
  const auto client = make_client();

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kNoConnection);

  EXPECT_THAT(pauses_,
              ElementsAre(server, network[0], server, network[1], server, network[2], server));
  // Starting from 0ms keeps the sum a duration. With the defaults seen above, four 2s pauses plus
  // 1s, 3s and 7s make 19s.
  const auto waited = std::accumulate(pauses_.begin(), pauses_.end(), 0ms);
  EXPECT_LT(waited, 45s);
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kDict, kDict, kGtx, kGtx, kGtx, kAt, kAt, kAt,
                                       kClients5, kClients5));
}

// The fake still holds four open requests, one for each try the client abandoned.
TEST_F(GoogleClientFaultsTest, GivesUpOnAHangByItself) {
  service_.fail_endpoint(kDict, Fault::of(Kind::kHang));
  const auto client = make_client(with_short_timeout(options()));

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kTimedOut);
  // The service is still hanging: the client gave up on its own.
  EXPECT_EQ(service_.hanging(), 4);
}

// A 100ms latency is under the 500ms time-out and succeeds. At one minute, the five requests are
// the earlier success plus the four tries that timed out.
TEST_F(GoogleClientFaultsTest, WaitsForASlowServiceOnlyUpToTheTimeOut) {
  const auto client = make_client(with_short_timeout(options()));
  service_.set_latency(100ms);
  EXPECT_EQ(client->translate("Hello", "pt"), "Olá");

  service_.set_latency(1min);
  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kTimedOut);
  EXPECT_EQ(service_.request_count(), 5u);
}

// Stall_time ends the silent transfer after 1s, long before the ten-minute time-out. With no retry
// pauses there is a single try, so a single hang.
TEST_F(GoogleClientFaultsTest, AbandonsAStalledTransferBeforeTheRequestTimeOut) {
  service_.fail_endpoint(kDict, Fault::of(Kind::kHang));
  GoogleTranslatorOptions options = this->options();
  options.request_timeout = 10min;
  options.stall_time = 1s;
  options.retry_pauses = {};
  const auto client = make_client(options);

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kTimedOut);
  EXPECT_EQ(service_.hanging(), 1);
}

// Nothing listens on this port, so the connection is refused and retried with the network pauses
// like any other network failure.
TEST_F(GoogleClientFaultsTest, ReportsNoConnectionWhenNothingListens) {
  const test::RefusingPort refusing;
  GoogleTranslatorOptions options = this->options();
  options.googleapis_base = refusing.base_url();
  options.clients5_base = refusing.base_url();
  const auto client = make_client(options);

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kNoConnection);
  EXPECT_THAT(pauses_, ElementsAre(1s, 3s, 7s));
}

// Where requests start: the endpoint that last gave a translation.

TEST_F(GoogleClientFaultsTest, LaterRequestsStartWhereTheLastTranslationCameFrom) {
  // After gtx translates, the next request starts at gtx. A client made afresh by the fixture
  // starts at dict-chrome-ex again.
  service_.fail_endpoint(kDict, Fault::http_status(429));
  const auto client = make_client();
  EXPECT_EQ(client->translate("Hello", "pt"), "Olá");
  EXPECT_EQ(client->translate("world", "pt"), "mundo");
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kGtx, kGtx));

  // A client with a memory of its own starts at the first again.
  make_client()->translate("Hello", "pt");
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kGtx, kGtx, kDict, kGtx));
}

// Googleapis is blocked, so the first client walks to clients5, and the two later clients of the
// same factory start there.
TEST_F(GoogleClientFaultsTest, TheClientsOfOneFactoryShareWhereToStart) {
  service_.fail_host(FakeHost::kGoogleapis, Fault::http_status(429));
  const TranslatorFactory factory = google_translator_factory(options());

  for (const char* text : {"Hello", "world", "my friend"}) {
    EXPECT_NE(factory()->translate(text, "pt"), "");
  }
  EXPECT_THAT(endpoints(), ElementsAre(kDict, kGtx, kAt, kClients5, kClients5, kClients5));
}

TEST_F(GoogleClientFaultsTest, WrapsAroundWhenTheRememberedEndpointFails) {
  // The index follows the walk order: 0 is dict-chrome-ex and 3 is clients5.
  const auto memory = std::make_shared<EndpointMemory>();
  memory->remember(3);  // clients5
  service_.fail_endpoint(kClients5, Fault::http_status(429));
  GoogleTranslator client(options(), memory);

  // From the last endpoint the walk wraps to the first. Dict-chrome-ex answers, so the memory now
  // points at it.
  EXPECT_EQ(client.translate("Hello", "pt"), "Olá");
  EXPECT_THAT(endpoints(), ElementsAre(kClients5, kDict));
  EXPECT_EQ(memory->start(), 0u);
}

// Starting at gtx, a fully blocked walk wraps round through all four endpoints. The failure does
// not move the start.
TEST_F(GoogleClientFaultsTest, AFailedRequestLeavesTheMemoryAsItWas) {
  const auto memory = std::make_shared<EndpointMemory>();
  memory->remember(1);  // gtx
  service_.fail_host(FakeHost::kGoogleapis, Fault::http_status(429));
  service_.fail_host(FakeHost::kClients5, Fault::http_status(429));
  GoogleTranslator client(options(), memory);

  EXPECT_EQ(failure_of([&] { client.translate("Hello", "pt"); }), kAllBlocked);
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kAt, kClients5, kDict));
  EXPECT_EQ(memory->start(), 1u);

  // The block lifts: the next request starts where the last good one did.
  service_.clear_faults();
  EXPECT_EQ(client.translate("Hello", "pt"), "Olá");
  EXPECT_EQ(endpoints().back(), kGtx);
}

// Certificates. Not on Windows: wine's Schannel does not check the chain of
// the certificate a server sends (libcurl leaves that check to Schannel), so
// under wine this client translated through a TLS front whose certificate no
// root vouches for; there the check is Windows' own, and it is tested here on
// Linux.
#ifndef _WIN32
TEST(GoogleClientCertificateTest, RefusesAServiceItCannotTrust) {
  // A standalone test: a TLS fake whose certificate no root vouches for, so the handshake fails
  // before any request is counted.
  test::FakeTranslateService::Options service_options;
  service_options.tls = true;
  test::FakeTranslateService service(service_options);
  GoogleTranslatorOptions options;
  options.googleapis_base = service.base_url();
  options.clients5_base = service.base_url();
  std::vector<std::chrono::milliseconds> pauses;
  // Each pause the client takes goes through this hook, so an empty list shows that the
  // certificate failure was not retried.
  options.pause = [&pauses](std::chrono::milliseconds pause) { pauses.push_back(pause); };
  GoogleTranslator client(options);

  EXPECT_EQ(
      failure_of([&] { client.translate("Hello", "pt"); }),
      "não foi possível confirmar a identidade do serviço de tradução (certificado inválido)");
  EXPECT_EQ(service.request_count(), 0u);
  EXPECT_THAT(pauses, IsEmpty());
}
#endif

}  // namespace
}  // namespace tradutor
