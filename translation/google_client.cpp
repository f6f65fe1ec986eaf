/*
 * Translates a text through Google's keyless web endpoints. translate checks that the text is
 * UTF-8, sets its edge white space aside and passes the inner part to request_translation.
 * request_translation posts it as a form to the endpoints in turn and judges each exchange. The
 * member endpoint_ only grows, so an endpoint found blocked stays skipped for the rest of the
 * object's life. A transient failure is retried on the same endpoint after each configured pause.
 * Every failure leaves as a Failure carrying a Portuguese reason.
 */
#include "translation/google_client.h"

#include <utf8.h>

#include <array>
#include <optional>
#include <thread>
#include <utility>

#include "translation/exchange_verdict.h"
#include "translation/failure.h"
#include "translation/white_space_edges.h"

namespace tradutor {
namespace {

constexpr const char* kAllBlocked =
    "o serviço de tradução está recusando pedidos deste computador por enquanto; tente novamente "
    "mais tarde";

struct Endpoint {
  bool on_clients5;  // else on googleapis
  // The address after the base: `path` + the language code + `rest`.
  std::string_view path;
  std::string_view rest;
  AnswerShape shape;
};

// The order matters: request_translation walks these from endpoint_ and never goes back. Blocks on
// the first two leave only the clients5 endpoint, whose answer is judged as a single text instead
// of segments.
constexpr std::array<Endpoint, 3> kEndpoints = {{
    {false, "/translate_a/single?client=gtx&sl=auto&tl=", "&dt=t&ie=UTF-8&oe=UTF-8",
     AnswerShape::kSegments},
    {false, "/translate_a/single?client=dict-chrome-ex&sl=auto&tl=", "&dt=t&ie=UTF-8&oe=UTF-8",
     AnswerShape::kSegments},
    {true, "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=", "", AnswerShape::kSingleText},
}};

CurlLimits limits_of(const GoogleTranslatorOptions& options) {
  return {options.connect_timeout, options.request_timeout, options.stall_time,
          options.max_answer_bytes};
}

}  // namespace

// session_ must be built from options_, not from options, which has already been moved from;
// members initialise in declaration order, and options_ comes first.
GoogleTranslator::GoogleTranslator(GoogleTranslatorOptions options)
    : options_(std::move(options)), session_(limits_of(options_)) {
  // An empty pause means real sleeping; a caller may pass its own function, for example one that
  // records the pauses so retries cost no time.
  if (!options_.pause) {
    options_.pause = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
  }
}

std::string GoogleTranslator::translate(std::string_view text, std::string_view lang) {
  if (!utf8::is_valid(text.begin(), text.end())) {
    throw Failure("o texto a traduzir não está codificado em UTF-8");
  }
  const WhiteSpaceEdges edges = split_white_space_edges(text);
  // A text that is empty or only white space comes back as given, and no request is made.
  if (edges.inner.empty()) return std::string(text);

  const std::string translation = request_translation(edges.inner, lang);
  std::string result;
  result.reserve(edges.leading.size() + translation.size() + edges.trailing.size());
  result.append(edges.leading).append(translation).append(edges.trailing);
  return result;
}

std::string GoogleTranslator::request_translation(std::string_view inner, std::string_view lang) {
  const std::string form_body = "q=" + session_.escape(inner);
  const std::string tl = session_.escape(lang);

  // Because endpoint_ is a member, a block found in one call is skipped in every later call. Once
  // it reaches 3, each call throws kAllBlocked at once, without a request.
  for (; endpoint_ < kEndpoints.size(); ++endpoint_) {
    const Endpoint& endpoint = kEndpoints[endpoint_];
    std::string url = endpoint.on_clients5 ? options_.clients5_base : options_.googleapis_base;
    url.append(endpoint.path).append(tl).append(endpoint.rest);

    for (std::size_t retry = 0;; ++retry) {
      Verdict verdict = judge_exchange(session_.post_form(url, form_body), endpoint.shape);
      if (verdict.kind == Verdict::Kind::kTranslation) return std::move(verdict.text);
      if (verdict.kind == Verdict::Kind::kBlocked) break;  // to the next endpoint
      // With the default three pauses, a transient failure at retry 0, 1 or 2 waits 1s, 3s or 7s;
      // the fourth, at retry 3 == size, throws its own reason. With no pauses, the first transient
      // failure throws.
      if (verdict.kind == Verdict::Kind::kFailed || retry == options_.retry_pauses.size()) {
        throw Failure(verdict.text);
      }
      options_.pause(options_.retry_pauses[retry]);
    }
  }
  throw Failure(kAllBlocked);
}

TranslatorFactory google_translator_factory() {
  return []() -> std::unique_ptr<Translator> { return std::make_unique<GoogleTranslator>(); };
}

}  // namespace tradutor
