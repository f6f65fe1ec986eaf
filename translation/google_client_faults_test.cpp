// What the client does when the service blocks it, fails for a while, sends
// garbage or does not answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "testing/service_reasons.h"
#include "translation/google_client.h"
#include "translation/google_client_fixture.h"

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Fault = ::tradutor::testing::Fault;
using FakeEndpoint = ::tradutor::testing::FakeEndpoint;
using Kind = Fault::Kind;

// Short names for the fake's endpoints, listed in the order the client tries them.
constexpr FakeEndpoint kGtx = FakeEndpoint::kGtx;
constexpr FakeEndpoint kDict = FakeEndpoint::kDictChromeEx;
constexpr FakeEndpoint kClients5 = FakeEndpoint::kClients5;

using testing::kAllBlocked;
using testing::kInvalid;
using testing::kNoConnection;
using testing::kTimedOut;

// One row of a parameterised test: the fault the fake service produces and the reason the client
// is expected to throw.
struct FaultCase {
  std::string name;
  Fault fault;
  // Empty for blocks, which throw nothing when a later endpoint answers.
  std::string reason;  // the failure it gives, where it gives one
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Gives each instantiated test its row's name as the suffix.
std::string case_name(const ::testing::TestParamInfo<FaultCase>& row) { return row.param.name; }

using GoogleClientFaultsTest = GoogleClientFixture;

// Blocks.

class GoogleClientBlockTest : public GoogleClientFixture,
                              public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GoogleClientBlockTest, MovesOnToTheNextEndpointAtOnce) {
  // Only the first request fails, so the second endpoint gets a healthy answer.
  service_.fail_request(1, GetParam().fault);
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello world", "pt"), "Olá mundo");

  // One request per endpoint: a block is never retried, and a redirect is not followed.
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kDict));  // no second try, no /sorry/ page
  EXPECT_THAT(pauses_, IsEmpty());
}

// The four forms a block takes: 429, 403, a 302 redirect, and a sorry page served with status 200.
INSTANTIATE_TEST_SUITE_P(
    Blocks, GoogleClientBlockTest,
    ::testing::Values(FaultCase{"TooManyRequests", Fault::http_status(429), ""},
                      FaultCase{"Forbidden", Fault::http_status(403), ""},
                      FaultCase{"RedirectToSorry", Fault::http_status(302), ""},
                      FaultCase{"SorryPageWith200", Fault::of(Kind::kSorryPage), ""}),
    case_name);

// gtx and dict-chrome-ex are blocked in two different ways, so only clients5 can answer.
TEST_F(GoogleClientFaultsTest, TriesTheEndpointsInOrder) {
  service_.fail_endpoint(kGtx, Fault::http_status(429));
  service_.fail_endpoint(kDict, Fault::http_status(302));
  const auto client = make_client();

  EXPECT_EQ(client->translate("good night", "pt"), "bom noite");
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kDict, kClients5));
}

TEST_F(GoogleClientFaultsTest, RemembersABlockForTheClientsLife) {
  service_.fail_endpoint(kGtx, Fault::http_status(429));
  {
    const auto client = make_client();
    EXPECT_EQ(client->translate("Hello", "pt"), "Olá");
    EXPECT_EQ(client->translate("world", "pt"), "mundo");
  }
  // The second translate starts directly at dict-chrome-ex; gtx is hit once in the client's life.
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kDict, kDict));

  // A new client starts again from the first.
  make_client()->translate("Hello", "pt");
  // A new client's endpoint_ starts at 0, so it tries gtx again and is blocked again.
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kDict, kDict, kGtx, kDict));
}

TEST_F(GoogleClientFaultsTest, FailsWhenEveryEndpointIsBlocked) {
  service_.fail_endpoint(kGtx, Fault::http_status(429));
  service_.fail_endpoint(kDict, Fault::http_status(403));
  service_.fail_endpoint(kClients5, Fault::of(Kind::kSorryPage));
  const auto client = make_client();

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kAllBlocked);
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kDict, kClients5));

  // The client asks no more.
  EXPECT_EQ(failure_of([&] { client->translate("world", "pt"); }), kAllBlocked);
  // Three requests in all: the second call throws without asking, since every endpoint is known to
  // be blocked.
  EXPECT_EQ(service_.request_count(), 3u);
  EXPECT_THAT(pauses_, IsEmpty());
}

// Transient failures.

// Tiny time-outs, so that a hang costs little.
GoogleTranslatorOptions with_short_timeout(GoogleTranslatorOptions options) {
  // Keeps the Hang row short: four timed-out tries cost about two seconds.
  options.request_timeout = 500ms;
  return options;
}

class GoogleClientTransientTest : public GoogleClientFixture,
                                  public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GoogleClientTransientTest, TriesAgainAfterGrowingPauses) {
  service_.fail_request(1, GetParam().fault);
  // Two transient failures, then success on the third request.
  service_.fail_request(2, GetParam().fault);
  const auto client = make_client(with_short_timeout(options()));

  EXPECT_EQ(client->translate("Hello world", "pt"), "Olá mundo");

  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kGtx, kGtx));
  // Only the first two of the default pauses are used, and every request stays on gtx because a
  // transient fault does not move on.
  EXPECT_THAT(pauses_, ElementsAre(1s, 3s));
}

TEST_P(GoogleClientTransientTest, FailsWhenTheTriesRunOut) {
  service_.fail_endpoint(kGtx, GetParam().fault);
  const auto client = make_client(with_short_timeout(options()));

  EXPECT_EQ(failure_of([&] { client->translate("Hello world", "pt"); }), GetParam().reason);

  // The first try plus three retries, after all three pauses; the last failure's reason is the one
  // thrown.
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kGtx, kGtx, kGtx));
  EXPECT_THAT(pauses_, ElementsAre(1s, 3s, 7s));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GoogleClientTransientTest,
    ::testing::Values(
        FaultCase{"ServerError", Fault::http_status(500),
                  "o serviço de tradução está indisponível no momento (erro HTTP 500)"},
        FaultCase{"Unavailable", Fault::http_status(503),
                  "o serviço de tradução está indisponível no momento (erro HTTP 503)"},
        FaultCase{"DroppedConnection", Fault::of(Kind::kDropConnection), kNoConnection},
        FaultCase{"Hang", Fault::of(Kind::kHang), kTimedOut}),
    case_name);

TEST_F(GoogleClientFaultsTest, RetriesAsManyTimesAsThereArePauses) {
  service_.fail_endpoint(kGtx, Fault::http_status(503));
  GoogleTranslatorOptions options = this->options();
  options.retry_pauses = {};
  const auto client = make_client(options);

  failure_of([&] { client->translate("Hello", "pt"); });
  // An empty pause list allows exactly one try.
  EXPECT_EQ(service_.request_count(), 1u);
}

TEST_F(GoogleClientFaultsTest, GivesUpOnAHangByItself) {
  service_.fail_endpoint(kGtx, Fault::of(Kind::kHang));
  const auto client = make_client(with_short_timeout(options()));

  // Each of the four tries is still held open by the service, which shows that the client ended
  // them through its own time-out.
  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kTimedOut);
  // The service is still hanging: the client gave up on its own.
  EXPECT_EQ(service_.hanging(), 4);
}

TEST_F(GoogleClientFaultsTest, WaitsForASlowServiceOnlyUpToTheTimeOut) {
  const auto client = make_client(with_short_timeout(options()));
  service_.set_latency(100ms);
  EXPECT_EQ(client->translate("Hello", "pt"), "Olá");

  // 100ms fits within the 500ms request time-out; one minute does not.
  service_.set_latency(1min);
  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kTimedOut);
  // Five requests: one for the fast translation, then four timed-out tries for the slow one.
  EXPECT_EQ(service_.request_count(), 5u);
}

TEST_F(GoogleClientFaultsTest, AbandonsAStalledTransferBeforeTheRequestTimeOut) {
  service_.fail_endpoint(kGtx, Fault::of(Kind::kHang));
  GoogleTranslatorOptions options = this->options();
  options.request_timeout = 10min;
  // The stall limit ends the hung transfer long before the ten-minute request time-out, so the
  // test finishes quickly.
  options.stall_time = 1s;
  options.retry_pauses = {};
  const auto client = make_client(options);

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kTimedOut);
  // One request only, because no pauses were given.
  EXPECT_EQ(service_.hanging(), 1);
}

TEST_F(GoogleClientFaultsTest, ReportsNoConnectionWhenNothingListens) {
  GoogleTranslatorOptions options = this->options();
  service_.stop();  // its port is now closed
  const auto client = make_client(options);

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }), kNoConnection);
  // A refused connection counts as transient, so all three pauses are recorded before the failure
  // is thrown.
  EXPECT_THAT(pauses_, ElementsAre(1s, 3s, 7s));
}

TEST_F(GoogleClientFaultsTest, ABlockAfterARetryMovesOn) {
  // A 503 keeps the client on gtx after a 1s pause; the 429 that follows moves it to
  // dict-chrome-ex with no further pause.
  service_.fail_request(1, Fault::http_status(503));
  service_.fail_request(2, Fault::http_status(429));
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello", "pt"), "Olá");
  EXPECT_THAT(endpoints(), ElementsAre(kGtx, kGtx, kDict));
  EXPECT_THAT(pauses_, ElementsAre(1s));
}

// Garbage.

struct GarbageCase {
  std::string name;
  FakeEndpoint endpoint;
  Fault fault;
  std::string reason;
};

void PrintTo(const GarbageCase& c, std::ostream* out) { *out << c.name; }

class GoogleClientGarbageTest : public GoogleClientFixture,
                                public ::testing::WithParamInterface<GarbageCase> {};

// Garbage or a 404 is a final failure: the client neither retries it nor tries the next endpoint.
TEST_P(GoogleClientGarbageTest, NeverTakesGarbageForText) {
  // To reach an endpoint, block those before it.
  for (const FakeEndpoint before : {kGtx, kDict}) {
    // Blocks only the endpoints that come before the target: none for gtx, both for clients5.
    if (before == GetParam().endpoint) break;
    service_.fail_endpoint(before, Fault::http_status(429));
  }
  service_.fail_endpoint(GetParam().endpoint, GetParam().fault);
  const auto client = make_client();

  EXPECT_EQ(failure_of([&] { client->translate("Hello world", "pt"); }), GetParam().reason);

  // Neither tried again nor elsewhere.
  const auto hit = endpoints();
  ASSERT_FALSE(hit.empty());
  EXPECT_EQ(hit.back(), GetParam().endpoint);
  // The target as the last endpoint hit shows no move onward; a count of one shows no retry.
  EXPECT_EQ(std::count(hit.begin(), hit.end(), GetParam().endpoint), 1);
  EXPECT_THAT(pauses_, IsEmpty());
}

std::vector<GarbageCase> garbage_cases() {
  const std::vector<FaultCase> faults = {
      {"HtmlPage", Fault::of(Kind::kHtmlPage), kInvalid},
      {"MalformedJson", Fault::of(Kind::kMalformedJson), kInvalid},
      {"TruncatedJson", Fault::of(Kind::kTruncatedJson), kInvalid},
      {"OtherShape", Fault::of(Kind::kOtherShape), kInvalid},
      {"NotFound", Fault::http_status(404),
       "o serviço de tradução recusou o pedido (erro HTTP 404)"},
  };
  // Three endpoints times five faults gives 15 rows, named endpoint first, for example
  // GtxHtmlPage.
  std::vector<GarbageCase> cases;
  for (const auto& [endpoint, name] : {std::pair{kGtx, "Gtx"}, std::pair{kDict, "DictChromeEx"},
                                       std::pair{kClients5, "Clients5"}}) {
    for (const FaultCase& fault : faults) {
      cases.push_back({std::string(name) + fault.name, endpoint, fault.fault, fault.reason});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Answers, GoogleClientGarbageTest, ::testing::ValuesIn(garbage_cases()),
                         [](const auto& row) { return row.param.name; });

TEST_F(GoogleClientFaultsTest, RefusesAnAnswerPastItsLimit) {
  service_.fail_request(1, Fault::huge_answer(100'000));
  GoogleTranslatorOptions options = this->options();
  // The limit is set below the 100,000-byte answer. A single request shows that an oversized
  // answer is neither retried nor sent elsewhere.
  options.max_answer_bytes = 50'000;
  const auto client = make_client(options);

  EXPECT_EQ(failure_of([&] { client->translate("Hello", "pt"); }),
            "a resposta do serviço de tradução é grande demais");
  EXPECT_EQ(service_.request_count(), 1u);
}

// Certificates. Not on Windows: under wine, Schannel accepts certificates that
// Windows refuses, so there the check is left to Windows itself, and tested here
// on Linux.
#ifndef _WIN32
TEST(GoogleClientCertificateTest, RefusesAServiceItCannotTrust) {
  testing::FakeTranslateService::Options service_options;
  // The fake serves TLS with a certificate the client does not accept.
  service_options.tls = true;
  testing::FakeTranslateService service(service_options);
  GoogleTranslatorOptions options;
  options.googleapis_base = service.base_url();
  options.clients5_base = service.base_url();
  std::vector<std::chrono::milliseconds> pauses;
  options.pause = [&pauses](std::chrono::milliseconds pause) { pauses.push_back(pause); };
  GoogleTranslator client(options);

  EXPECT_EQ(
      failure_of([&] { client.translate("Hello", "pt"); }),
      "não foi possível confirmar a identidade do serviço de tradução (certificado inválido)");
  // No request reaches the service, since the certificate check fails first. No pauses are
  // recorded, so this failure is not retried.
  EXPECT_EQ(service.request_count(), 0u);
  EXPECT_THAT(pauses, IsEmpty());
}
#endif

}  // namespace
}  // namespace tradutor
