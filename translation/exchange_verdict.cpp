#include "translation/exchange_verdict.h"

#include <curl/curl.h>

namespace tradutor {
namespace {

constexpr const char* kNoConnection = "sem conexão com o serviço de tradução";
constexpr const char* kTimedOut = "o serviço de tradução não respondeu a tempo";
constexpr const char* kInvalidAnswer = "resposta inválida do serviço de tradução";
constexpr const char* kTooLarge = "a resposta do serviço de tradução é grande demais";
constexpr const char* kBadCertificate =
    "não foi possível confirmar a identidade do serviço de tradução (certificado inválido)";

Verdict transient(std::string reason) { return {Verdict::Kind::kTransient, std::move(reason)}; }
Verdict failed(std::string reason) { return {Verdict::Kind::kFailed, std::move(reason)}; }

Verdict judge_transfer_failure(const HttpExchange& exchange) {
  if (exchange.too_large) return failed(kTooLarge);
  switch (static_cast<CURLcode>(exchange.curl_code)) {
    case CURLE_OPERATION_TIMEDOUT:
      return transient(kTimedOut);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return transient(kNoConnection);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return failed(kBadCertificate);
    case CURLE_BAD_CONTENT_ENCODING:
      return failed(kInvalidAnswer);
    default:
      return failed("falha na comunicação com o serviço de tradução (erro " +
                    std::to_string(exchange.curl_code) + " da libcurl: " + exchange.curl_detail +
                    ")");
  }
}

}  // namespace

Verdict judge_exchange(const HttpExchange& exchange, AnswerShape shape) {
  if (exchange.curl_code != CURLE_OK) return judge_transfer_failure(exchange);

  const long status = exchange.status;
  const std::string code = std::to_string(status);
  if (status == 429 || status == 403) return {Verdict::Kind::kBlocked, {}};
  if (status >= 300 && status < 400) {
    if (exchange.redirect_to.find("/sorry/") != std::string::npos) {
      return {Verdict::Kind::kBlocked, {}};
    }
    return failed(kInvalidAnswer);
  }
  if (status == 200) {
    if (auto translation = read_translation(exchange.body, shape)) {
      return {Verdict::Kind::kTranslation, std::move(*translation)};
    }
  }
  if (is_block_page(exchange.body)) return {Verdict::Kind::kBlocked, {}};
  if (status >= 500 && status < 600) {
    return transient("o serviço de tradução está indisponível no momento (erro HTTP " + code + ")");
  }
  if (status >= 400 && status < 500) {
    return failed("o serviço de tradução recusou o pedido (erro HTTP " + code + ")");
  }
  return failed(kInvalidAnswer);
}

}  // namespace tradutor
