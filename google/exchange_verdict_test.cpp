#include "google/exchange_verdict.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testing/service/service_reasons.h"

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

HttpExchange transfer_failure(TransferFailure failure, std::string detail = "detail") {
  HttpExchange exchange;
  exchange.failure = failure;
  exchange.failure_detail = std::move(detail);
  return exchange;
}

// `exchange` as it came through the proxy "p:3128", whose answer to the
// tunnel's CONNECT was `proxy_status` (0: none).
HttpExchange through_proxy(HttpExchange exchange, long proxy_status, bool credentials = false,
                           std::string shown = "p:3128", bool credentials_answered = true) {
  exchange.proxy = std::move(shown);
  exchange.proxy_status = proxy_status;
  exchange.proxy_with_credentials = credentials;
  exchange.proxy_answered_credentials = credentials && credentials_answered;
  exchange.proxy_failed = exchange.failure != TransferFailure::kNone && proxy_status == 0;
  return exchange;
}

class JudgeExchangeTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(JudgeExchangeTest, Judges) {
  const Verdict verdict = judge_exchange(GetParam().exchange, AnswerShape::kSegments);
  EXPECT_EQ(verdict.kind, GetParam().kind);
  EXPECT_EQ(verdict.text, GetParam().text);
}

using test::kInvalid;
using test::kNoConnection;

using test::kAllBlocked;

const std::string kUnavailable500 =
    "o serviço de tradução está indisponível no momento (erro HTTP 500)";

INSTANTIATE_TEST_SUITE_P(
    Exchanges, JudgeExchangeTest,
    ::testing::Values(
        VerdictCase{"Translation", answer(200, kGoodAnswer), Kind::kTranslation, "Olá"},
        VerdictCase{"TooManyRequests", answer(429, kSorry), Kind::kBlocked, kAllBlocked},
        VerdictCase{"ForbiddenWithoutPage", answer(403, ""), Kind::kBlocked, kAllBlocked},
        VerdictCase{"RedirectToSorry",
                    answer(302, "", "https://www.google.com/sorry/index?continue=x"),
                    Kind::kBlocked, kAllBlocked},
        VerdictCase{"RedirectToAnotherHostsSorry",
                    answer(302, "", "https://ipv4.google.com/sorry/IndexRedirect?continue=x"),
                    Kind::kBlocked, kAllBlocked},
        VerdictCase{"SorryPageWith200", answer(200, kSorry), Kind::kBlocked, kAllBlocked},
        VerdictCase{"SorryPageWith503", answer(503, kSorry), Kind::kBlocked, kAllBlocked},
        VerdictCase{"RedirectElsewhere", answer(301, "", "https://translate.google.com/"),
                    Kind::kInvalid, kInvalid},
        VerdictCase{"HtmlWith200", answer(200, "<html><p>Olá</p></html>"), Kind::kInvalid,
                    kInvalid},
        VerdictCase{"EmptyWith200", answer(200, ""), Kind::kInvalid, kInvalid},
        VerdictCase{"NoTextWith200", answer(200, R"([null,null,"en"])"), Kind::kInvalid, kInvalid},
        VerdictCase{"GoodAnswerWith204", answer(204, kGoodAnswer), Kind::kInvalid, kInvalid},
        VerdictCase{"GoodAnswerWith500", answer(500, kGoodAnswer), Kind::kServerError,
                    kUnavailable500},
        VerdictCase{"Unavailable", answer(503, "<html>Error 503</html>"), Kind::kServerError,
                    "o serviço de tradução está indisponível no momento (erro HTTP 503)"},
        VerdictCase{"BadRequest", answer(400, "<html>Error 400</html>"), Kind::kRefused,
                    "o serviço de tradução recusou o pedido (erro HTTP 400)"},
        VerdictCase{"NotFound", answer(404, ""), Kind::kRefused,
                    "o serviço de tradução recusou o pedido (erro HTTP 404)"},
        VerdictCase{"TimedOut", transfer_failure(TransferFailure::kTimedOut), Kind::kNetworkFailure,
                    "o serviço de tradução não respondeu a tempo"},
        VerdictCase{"NoConnection", transfer_failure(TransferFailure::kNoConnection),
                    Kind::kNetworkFailure, kNoConnection},
        VerdictCase{"UntrustedCertificate", transfer_failure(TransferFailure::kUntrusted),
                    Kind::kFailed,
                    "não foi possível confirmar a identidade do serviço de tradução "
                    "(certificado inválido)"},
        VerdictCase{"TooLarge", transfer_failure(TransferFailure::kTooLarge), Kind::kInvalid,
                    "a resposta do serviço de tradução é grande demais"},
        VerdictCase{"BadCompression", transfer_failure(TransferFailure::kBadEncoding),
                    Kind::kInvalid, kInvalid},
        VerdictCase{"OtherTransferFailure",
                    transfer_failure(TransferFailure::kOther,
                                     "erro 1 da libcurl: Protocol \"ftp\" not supported"),
                    Kind::kFailed,
                    "falha na comunicação com o serviço de tradução (erro 1 da libcurl: "
                    "Protocol \"ftp\" not supported)"},
        // Through a proxy.
        VerdictCase{"ProxyAsksAPassword",
                    through_proxy(transfer_failure(TransferFailure::kNoConnection), 407),
                    Kind::kFailed,
                    "o proxy da rede (p:3128) exige uma senha que o programa não tem"},
        VerdictCase{"ProxyAsksAPasswordOfAProxyNotNamed",
                    through_proxy(transfer_failure(TransferFailure::kNoConnection), 407, false, ""),
                    Kind::kFailed, "o proxy da rede exige uma senha que o programa não tem"},
        VerdictCase{"ProxyRefusesTheAddressesCredentials",
                    through_proxy(transfer_failure(TransferFailure::kNoConnection), 407, true),
                    Kind::kFailed,
                    "o proxy da rede (p:3128) recusou o usuário e a senha que estão no seu "
                    "endereço"},
        VerdictCase{"ProxyAsksAndNeverGetsTheAddressesCredentials",
                    through_proxy(transfer_failure(TransferFailure::kNoConnection), 407, true,
                                  "p:3128", false),
                    Kind::kFailed,
                    "o proxy da rede (p:3128) não chegou a receber o usuário e a senha que estão "
                    "no seu endereço"},
        VerdictCase{"ProxyNotReached",
                    through_proxy(transfer_failure(TransferFailure::kNoConnection), 0),
                    Kind::kNetworkFailure, "sem conexão com o proxy da rede (p:3128)"},
        VerdictCase{"ProxySilent", through_proxy(transfer_failure(TransferFailure::kTimedOut), 0),
                    Kind::kNetworkFailure, "o proxy da rede (p:3128) não respondeu a tempo"},
        VerdictCase{"ServiceSilentBehindTheProxysTunnel",
                    through_proxy(transfer_failure(TransferFailure::kTimedOut), 200),
                    Kind::kNetworkFailure, "o serviço de tradução não respondeu a tempo"},
        VerdictCase{"ProxyNotReachedNotNamed",
                    through_proxy(transfer_failure(TransferFailure::kNoConnection), 0, false, ""),
                    Kind::kNetworkFailure, "sem conexão com o proxy da rede"},
        VerdictCase{"TranslationThroughTheProxy", through_proxy(answer(200, kGoodAnswer), 200),
                    Kind::kTranslation, "Olá"}),
    [](const auto& row) { return row.param.name; });

TEST(JudgeExchangeShapeTest, ReadsTheAnswerInTheEndpointsShape) {
  const HttpExchange single_text = answer(200, R"([["Olá","en"]])");
  EXPECT_EQ(judge_exchange(single_text, AnswerShape::kSingleText).kind, Kind::kTranslation);
  EXPECT_EQ(judge_exchange(single_text, AnswerShape::kSegments).kind, Kind::kInvalid);
}

}  // namespace
}  // namespace tradutor
