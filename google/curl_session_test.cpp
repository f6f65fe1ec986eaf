#include "google/curl_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/service/fake_translate_service.h"
#include "testing/service/refusing_port.h"
#include "testing/service/trusted_fake_service.h"

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using ::tradutor::test::FakeTranslateService;
using ::tradutor::test::Fault;
using ::tradutor::test::TrustedFakeService;

CurlLimits test_limits() { return {5s, 10s, 5s, 1 << 20}; }

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

TEST(CurlSessionEscapeTest, EncodesEveryByteButTheUnreservedOnes) {
  CurlSession session(test_limits());
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    std::string expected;
    if (is_unreserved(byte)) {
      expected.push_back(static_cast<char>(byte));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", value);
      expected = hex;
    }
    EXPECT_EQ(session.escape(std::string(1, static_cast<char>(byte))), expected)
        << "byte " << value;
  }
}

TEST(CurlSessionEscapeTest, EncodesWholeTexts) {
  CurlSession session(test_limits());
  EXPECT_EQ(session.escape(""), "");
  EXPECT_EQ(session.escape("a b+c=d&e%f\n"), "a%20b%2Bc%3Dd%26e%25f%0A");
  EXPECT_EQ(session.escape("é🎬"), "%C3%A9%F0%9F%8E%AC");
  // Only the bytes of the view, not what follows them.
  EXPECT_EQ(session.escape(std::string_view("abc").substr(0, 2)), "ab");
}

TEST(CurlSessionPostTest, LeavesARedirectUnfollowed) {
  TrustedFakeService service;
  service.fail_request(1, Fault::http_status(302));
  CurlSession session(test_limits());

  const HttpExchange exchange = session.post_form(
      service.base_url() + "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t", "q=Hello");

  EXPECT_EQ(exchange.failure, TransferFailure::kNone);
  EXPECT_EQ(exchange.status, 302);
  EXPECT_EQ(exchange.redirect_to.rfind(service.base_url() + "/sorry/index?continue=", 0), 0u)
      << exchange.redirect_to;
  EXPECT_EQ(service.request_count(), 1u);
}

TEST(CurlSessionPostTest, StopsReadingAnAnswerPastTheLimit) {
  TrustedFakeService service;
  service.fail_request(1, Fault::huge_answer(200'000));
  service.fail_request(2, Fault::huge_answer(50'000));
  CurlLimits limits = test_limits();
  limits.max_answer_bytes = 100'000;
  CurlSession session(limits);
  const std::string url = service.base_url() + "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t";

  const HttpExchange cut = session.post_form(url, "q=Hello");
  EXPECT_EQ(cut.failure, TransferFailure::kTooLarge);
  EXPECT_LE(cut.body.size(), limits.max_answer_bytes);

  const HttpExchange whole = session.post_form(url, "q=Hello");
  EXPECT_EQ(whole.failure, TransferFailure::kNone);
  EXPECT_GT(whole.body.size(), 50'000u);
}

// How real transfer failures are told apart.
TEST(CurlSessionPostTest, NamesTheWayATransferFailed) {
  FakeTranslateService service;
  service.fail_request(1, Fault::of(Fault::Kind::kHang));
  service.fail_request(2, Fault::of(Fault::Kind::kDropConnection));
  CurlLimits limits = test_limits();
  limits.request_timeout = 300ms;
  CurlSession session(limits);
  const std::string path = "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t";

  const HttpExchange hang = session.post_form(service.base_url() + path, "q=Hello");
  EXPECT_EQ(hang.failure, TransferFailure::kTimedOut);
  EXPECT_NE(hang.failure_detail.find("da libcurl: "), std::string::npos) << hang.failure_detail;
  EXPECT_EQ(session.post_form(service.base_url() + path, "q=Hello").failure,
            TransferFailure::kNoConnection);

  const test::RefusingPort refusing;
  EXPECT_EQ(session.post_form(refusing.base_url() + path, "q=Hello").failure,
            TransferFailure::kNoConnection);
  EXPECT_EQ(session.post_form("sem-protocolo://127.0.0.1/", "q=Hello").failure,
            TransferFailure::kOther);
}

#ifndef _WIN32  // see GoogleClientCertificateTest
TEST(CurlSessionPostTest, NamesACertificateItCannotTrust) {
  FakeTranslateService::Options options;
  options.tls = true;
  FakeTranslateService service(options);
  CurlSession session(test_limits());

  const HttpExchange exchange = session.post_form(
      service.base_url() + "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t", "q=Hello");
  EXPECT_EQ(exchange.failure, TransferFailure::kUntrusted);
  EXPECT_EQ(service.request_count(), 0u);
}
#endif

}  // namespace
}  // namespace tradutor
