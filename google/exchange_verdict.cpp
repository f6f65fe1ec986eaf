#include "google/exchange_verdict.h"

#include <optional>
#include <utility>

namespace tradutor {

const char* const kAllBlockedReason =
    "o serviço de tradução está recusando pedidos deste computador por enquanto; tente novamente "
    "mais tarde";

namespace {

constexpr const char* kNoConnection = "sem conexão com o serviço de tradução";
constexpr const char* kTimedOut = "o serviço de tradução não respondeu a tempo";
constexpr const char* kInvalidAnswer = "resposta inválida do serviço de tradução";
constexpr const char* kTooLarge = "a resposta do serviço de tradução é grande demais";
constexpr const char* kBadCertificate =
    "não foi possível confirmar a identidade do serviço de tradução (certificado inválido)";

Verdict verdict(Verdict::Kind kind, std::string reason) { return {kind, std::move(reason)}; }

// "o proxy da rede (HOST)", or without the name when it is not sure.
std::string the_proxy(const HttpExchange& exchange) {
  return exchange.proxy.empty() ? "o proxy da rede" : "o proxy da rede (" + exchange.proxy + ")";
}

// A failure of the way to the service through a proxy, or nothing: the
// proxy asking who the user is, past what the program can answer; the
// proxy not reached, or not answering the tunnel's CONNECT.
std::optional<Verdict> judge_proxy(const HttpExchange& exchange) {
  using Kind = Verdict::Kind;
  if (exchange.proxy_status == 407) {
    // Refused only if they were sent.
    const char* what = !exchange.proxy_with_credentials ? " exige uma senha que o programa não tem"
                       : exchange.proxy_answered_credentials
                           ? " recusou o usuário e a senha que estão no seu endereço"
                           : " não chegou a receber o usuário e a senha que estão "
                             "no seu endereço";
    return verdict(Kind::kFailed, the_proxy(exchange) + what);
  }
  if (!exchange.proxy_failed) return std::nullopt;
  if (exchange.failure == TransferFailure::kTimedOut) {
    return verdict(Kind::kNetworkFailure, the_proxy(exchange) + " não respondeu a tempo");
  }
  if (exchange.failure == TransferFailure::kNoConnection) {
    return verdict(Kind::kNetworkFailure, "sem conexão com " + the_proxy(exchange));
  }
  return std::nullopt;
}

Verdict judge_transfer_failure(const HttpExchange& exchange) {
  using Kind = Verdict::Kind;
  switch (exchange.failure) {
    case TransferFailure::kTimedOut:
      return verdict(Kind::kNetworkFailure, kTimedOut);
    case TransferFailure::kNoConnection:
      return verdict(Kind::kNetworkFailure, kNoConnection);
    case TransferFailure::kUntrusted:
      return verdict(Kind::kFailed, kBadCertificate);
    case TransferFailure::kTooLarge:
      return verdict(Kind::kInvalid, kTooLarge);
    case TransferFailure::kBadEncoding:
      return verdict(Kind::kInvalid, kInvalidAnswer);
    case TransferFailure::kNone:
    case TransferFailure::kOther:
      break;
  }
  return verdict(Kind::kFailed, "falha na comunicação com o serviço de tradução (" +
                                    exchange.failure_detail + ")");
}

}  // namespace

Verdict judge_exchange(const HttpExchange& exchange, AnswerShape shape) {
  using Kind = Verdict::Kind;
  if (std::optional<Verdict> way = judge_proxy(exchange)) return std::move(*way);
  if (exchange.failure != TransferFailure::kNone) return judge_transfer_failure(exchange);

  const long status = exchange.status;
  const std::string code = std::to_string(status);
  if (status == 429 || status == 403) return verdict(Kind::kBlocked, kAllBlockedReason);
  if (status >= 300 && status < 400) {
    if (exchange.redirect_to.find("/sorry/") != std::string::npos) {
      return verdict(Kind::kBlocked, kAllBlockedReason);
    }
    return verdict(Kind::kInvalid, kInvalidAnswer);
  }
  if (status == 200) {
    if (auto translation = read_translation(exchange.body, shape)) {
      return verdict(Kind::kTranslation, std::move(*translation));
    }
  }
  if (is_block_page(exchange.body)) return verdict(Kind::kBlocked, kAllBlockedReason);
  if (status >= 500 && status < 600) {
    return verdict(Kind::kServerError,
                   "o serviço de tradução está indisponível no momento (erro HTTP " + code + ")");
  }
  if (status >= 400) {
    return verdict(Kind::kRefused,
                   "o serviço de tradução recusou o pedido (erro HTTP " + code + ")");
  }
  return verdict(Kind::kInvalid, kInvalidAnswer);
}

}  // namespace tradutor
