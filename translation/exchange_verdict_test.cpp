#include "translation/exchange_verdict.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testing/service_reasons.h"

namespace tradutor {
namespace {

using Kind = Verdict::Kind;

constexpr const char* kGoodAnswer = R"([[["Olá","Hello",null,null,10]],null,"en"])";
constexpr const char* kSorry = "<html><title>Sorry...</title></html>";

struct VerdictCase {
  std::string name;
  HttpExchange exchange;
  Kind kind;
  std::string text;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

HttpExchange answer(long status, std::string body, std::string redirect_to = {}) {
  HttpExchange exchange;
  exchange.status = status;
  exchange.body = std::move(body);
  exchange.redirect_to = std::move(redirect_to);
  return exchange;
}

HttpExchange transfer_failure(CURLcode code, std::string detail = "detail") {
  HttpExchange exchange;
  exchange.curl_code = static_cast<int>(code);
  exchange.curl_detail = std::move(detail);
  return exchange;
}

HttpExchange too_large() {
  HttpExchange exchange = transfer_failure(CURLE_WRITE_ERROR);
  exchange.status = 200;
  exchange.too_large = true;
  return exchange;
}

class JudgeExchangeTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(JudgeExchangeTest, Judges) {
  const Verdict verdict = judge_exchange(GetParam().exchange, AnswerShape::kSegments);
  EXPECT_EQ(verdict.kind, GetParam().kind);
  EXPECT_EQ(verdict.text, GetParam().text);
}

using testing::kInvalid;
using testing::kNoConnection;

INSTANTIATE_TEST_SUITE_P(
    Exchanges, JudgeExchangeTest,
    ::testing::Values(
        VerdictCase{"Translation", answer(200, kGoodAnswer), Kind::kTranslation, "Olá"},
        VerdictCase{"TooManyRequests", answer(429, kSorry), Kind::kBlocked, ""},
        VerdictCase{"ForbiddenWithoutPage", answer(403, ""), Kind::kBlocked, ""},
        VerdictCase{"RedirectToSorry",
                    answer(302, "", "https://www.google.com/sorry/index?continue=x"),
                    Kind::kBlocked, ""},
        VerdictCase{"SorryPageWith200", answer(200, kSorry), Kind::kBlocked, ""},
        VerdictCase{"SorryPageWith503", answer(503, kSorry), Kind::kBlocked, ""},
        VerdictCase{"RedirectElsewhere", answer(301, "", "https://translate.google.com/"),
                    Kind::kFailed, kInvalid},
        VerdictCase{"HtmlWith200", answer(200, "<html><p>Olá</p></html>"), Kind::kFailed, kInvalid},
        VerdictCase{"GoodAnswerWith204", answer(204, kGoodAnswer), Kind::kFailed, kInvalid},
        VerdictCase{"GoodAnswerWith500", answer(500, kGoodAnswer), Kind::kTransient,
                    "o serviço de tradução está indisponível no momento (erro HTTP 500)"},
        VerdictCase{"Unavailable", answer(503, "<html>Error 503</html>"), Kind::kTransient,
                    "o serviço de tradução está indisponível no momento (erro HTTP 503)"},
        VerdictCase{"NotFound", answer(404, "<html>Error 404</html>"), Kind::kFailed,
                    "o serviço de tradução recusou o pedido (erro HTTP 404)"},
        VerdictCase{"TimedOut", transfer_failure(CURLE_OPERATION_TIMEDOUT), Kind::kTransient,
                    "o serviço de tradução não respondeu a tempo"},
        VerdictCase{"NoName", transfer_failure(CURLE_COULDNT_RESOLVE_HOST), Kind::kTransient,
                    kNoConnection},
        VerdictCase{"Refused", transfer_failure(CURLE_COULDNT_CONNECT), Kind::kTransient,
                    kNoConnection},
        VerdictCase{"Dropped", transfer_failure(CURLE_PARTIAL_FILE), Kind::kTransient,
                    kNoConnection},
        VerdictCase{"NothingReceived", transfer_failure(CURLE_GOT_NOTHING), Kind::kTransient,
                    kNoConnection},
        VerdictCase{"UntrustedCertificate", transfer_failure(CURLE_PEER_FAILED_VERIFICATION),
                    Kind::kFailed,
                    "não foi possível confirmar a identidade do serviço de tradução "
                    "(certificado inválido)"},
        VerdictCase{"TooLarge", too_large(), Kind::kFailed,
                    "a resposta do serviço de tradução é grande demais"},
        VerdictCase{"BadCompression", transfer_failure(CURLE_BAD_CONTENT_ENCODING), Kind::kFailed,
                    kInvalid},
        VerdictCase{"OtherLibcurlError",
                    transfer_failure(CURLE_UNSUPPORTED_PROTOCOL, "Protocol \"ftp\" not supported"),
                    Kind::kFailed,
                    "falha na comunicação com o serviço de tradução (erro 1 da libcurl: "
                    "Protocol \"ftp\" not supported)"}),
    [](const auto& row) { return row.param.name; });

TEST(JudgeExchangeShapeTest, ReadsTheAnswerInTheEndpointsShape) {
  const HttpExchange single_text = answer(200, R"([["Olá","en"]])");
  EXPECT_EQ(judge_exchange(single_text, AnswerShape::kSingleText).kind, Kind::kTranslation);
  EXPECT_EQ(judge_exchange(single_text, AnswerShape::kSegments).kind, Kind::kFailed);
}

}  // namespace
}  // namespace tradutor
