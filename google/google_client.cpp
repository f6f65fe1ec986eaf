/*
 * GoogleTranslator sends one text through a CurlSession to the endpoints of kGoogleEndpoints,
 * starting where EndpointMemory points. judge_exchange turns each exchange into a Verdict, and
 * that Verdict decides between returning, trying the same endpoint again, moving on, or failing.
 * translate checks the UTF-8 and keeps the white space edges aside; request_translation walks the
 * endpoints; the factory makes every client it creates share one EndpointMemory and one
 * ProxyMemory. Every pause goes through options_.pause.
 */
#include "google/google_client.h"

#include <utf8.h>

#include <condition_variable>
#include <mutex>
#include <utility>

#include "google/exchange_verdict.h"
#include "google/white_space_edges.h"
#include "translation/interfaces.h"

namespace tradutor {
namespace {

// The route memory of a run, for every client the run makes.
std::shared_ptr<ProxyMemory> run_proxy_memory(const GoogleTranslatorOptions& options) {
  // Called once per factory, or once per translator built without a shared ProxyMemory.
  return std::make_shared<ProxyMemory>(options.find_proxy, options.proxy_discovery_limit);
}

CurlLimits limits_of(const GoogleTranslatorOptions& options) {
  return {options.connect_timeout, options.request_timeout, options.stall_time,
          options.max_answer_bytes};
}

// Sleeps for `pause`; throws BatchStopped as soon as `stop` is asked for.
void wait_out(std::chrono::milliseconds pause, const std::stop_token& stop) {
  // The mutex and condition variable exist only so that wait_for can take the stop token. The
  // predicate is always false, so the wait ends only when the pause runs out or a stop is
  // requested.
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock<std::mutex> lock(mutex);
  never.wait_for(lock, stop, pause, [] { return false; });
  if (stop.stop_requested()) throw BatchStopped();
}

// The reason for a network failure that ends a request, told the part the
// proxy's discovery may have had in it.
std::string network_reason(std::string reason, const ProxyMemory& proxies) {
  // Only the proxy script's silence is added; other discovery outcomes leave the reason unchanged.
  if (proxies.script_unanswered()) {
    reason +=
        " (o script de configuração do proxy da rede não respondeu, e sem ele a conexão "
        "direta também falhou)";
  }
  return reason;
}

}  // namespace

// options_ is initialised first and read by the later initialisers, so the member order in the
// header (options_, memory_, proxies_, session_) must stay that way; after the move, the parameter
// itself is empty.
GoogleTranslator::GoogleTranslator(GoogleTranslatorOptions options,
                                   std::shared_ptr<EndpointMemory> memory,
                                   std::shared_ptr<ProxyMemory> proxies)
    : options_(std::move(options)),
      memory_(memory ? std::move(memory) : std::make_shared<EndpointMemory>()),
      proxies_(proxies ? std::move(proxies) : run_proxy_memory(options_)),
      session_(limits_of(options_), options_.stop) {
  if (!options_.pause) {
    // The stop token is copied into the lambda, so the pause keeps working as long as options_
    // lives.
    options_.pause = [stop = options_.stop](std::chrono::milliseconds pause) {
      wait_out(pause, stop);
    };
  }
}

std::string GoogleTranslator::translate(std::string_view text, std::string_view lang) {
  // Invalid UTF-8 fails before any request is made.
  if (!utf8::is_valid(text.begin(), text.end())) {
    throw Failure("o texto a traduzir não está codificado em UTF-8");
  }
  if (holds_nothing_to_translate(text)) return std::string(text);
  const WhiteSpaceEdges edges = split_white_space_edges(text);

  // Only the inner text is sent. For "  Hello\n", leading is "  ", inner is "Hello" and trailing
  // is "\n", so an answer "Olá" comes back as "  Olá\n".
  const std::string translation = request_translation(edges.inner, lang);
  std::string result;
  result.reserve(edges.leading.size() + translation.size() + edges.trailing.size());
  result.append(edges.leading).append(translation).append(edges.trailing);
  return result;
}

std::string GoogleTranslator::request_translation(std::string_view inner, std::string_view lang) {
  using Kind = Verdict::Kind;
  // Both parts are escaped once and reused for every endpoint and retry.
  const std::string form_body = "q=" + session_.escape(inner);
  const std::string tl = session_.escape(lang);
  // The modulo keeps the start in range whatever the memory holds.
  const std::size_t first = memory_->start() % kGoogleEndpoints.size();
  // Counted over the whole request, not reset per endpoint: with three pauses, the fourth network
  // failure anywhere throws.
  std::size_t network_retries = 0;
  // The most telling answer so far that was no translation.
  Verdict worst{Kind::kInvalid, {}};

  for (std::size_t turn = 0; turn < kGoogleEndpoints.size(); ++turn) {
    const std::size_t index = (first + turn) % kGoogleEndpoints.size();
    const GoogleEndpoint& endpoint = kGoogleEndpoints[index];
    const std::string& base =
        endpoint.on_clients5 ? options_.clients5_base : options_.googleapis_base;
    // The route is chosen per host before each endpoint, since endpoints sit on two different
    // hosts.
    session_.use_route(proxies_->route_for(base, options_.stop));
    std::string url = base;
    url.append(endpoint.path).append(tl).append(endpoint.rest);

    // server_retries starts over on each endpoint; with one pause, a 5xx endpoint gets two tries.
    for (std::size_t server_retries = 0;;) {
      Verdict verdict = judge_exchange(session_.post_form(url, form_body), endpoint.shape);
      if (verdict.kind == Kind::kTranslation) {
        memory_->remember(index);
        return std::move(verdict.text);
      }
      if (verdict.kind == Kind::kFailed) throw Failure(verdict.text);
      if (verdict.kind == Kind::kNetworkFailure) {
        if (network_retries == options_.retry_pauses.size()) {
          throw Failure(network_reason(std::move(verdict.text), *proxies_));
        }
        options_.pause(options_.retry_pauses[network_retries++]);
        continue;
      }
      const bool try_again = verdict.kind == Kind::kServerError &&
                             server_retries < options_.server_error_pauses.size();
      // The first non-translation always replaces the initial empty kInvalid. After that, a
      // verdict replaces it only if its Kind compares greater, so the declared order of
      // Verdict::Kind ranks how telling a reason is.
      if (worst.text.empty() || verdict.kind > worst.kind) worst = std::move(verdict);
      if (!try_again) break;  // to the next endpoint
      options_.pause(options_.server_error_pauses[server_retries++]);
    }
  }
  // Reached only after every endpoint gave way, with the best-ranked reason seen.
  throw Failure(worst.text);
}

TranslatorFactory google_translator_factory(GoogleTranslatorOptions options) {
  // Created once here and captured by shared_ptr, so every translator the factory makes shares
  // them for the factory's life; each call gets its own copy of the options.
  auto memory = std::make_shared<EndpointMemory>();
  auto proxies = run_proxy_memory(options);
  return [options = std::move(options), memory, proxies]() -> std::unique_ptr<Translator> {
    return std::make_unique<GoogleTranslator>(options, memory, proxies);
  };
}

}  // namespace tradutor
