// GoogleTranslator: the Translator that asks the Google Translate web service,
// the keyless one that browser extensions use.
//
// A text is sent in one POST, its edges of white space kept aside and put
// back around the answer; a text with nothing to translate (white space and
// byte-order marks only, white_space_edges.h) is given back as it is, with
// no request. The service has four endpoints, walked in this
// order (see kGoogleEndpoints):
//   1. {googleapis}/translate_a/single?client=dict-chrome-ex
//   2. {googleapis}/translate_a/single?client=gtx
//   3. {googleapis}/translate_a/single?client=at
//   4. {clients5}/translate_a/t?client=dict-chrome-ex
// A request starts at the endpoint that last gave a translation (remembered
// in an EndpointMemory shared by all the clients of a run) and goes on in
// order from there, wrapping around, each endpoint at most once:
//  - an answer that is no translation (a block, an unexpected status, an HTML
//    page, an empty body, JSON of another shape) gives way to the next
//    endpoint at once;
//  - a server error (5xx) is tried again on the same endpoint after each of
//    the server-error pauses, then gives way;
//  - a failure of the network itself (time-out, no connection, a dropped
//    one) is tried again after each of the retry pauses, counted over the
//    whole request, and then the request fails: no endpoint fares better;
//  - an untrusted certificate fails the request at once.
// When every endpoint has had its turn, the request fails with the most
// telling reason seen (that the service refuses this computer, if any
// endpoint did). With the default pauses, the longest walk with every answer
// coming at once waits 4 x 2 s + 1 + 3 + 7 s = 19 s.
//
// All requests of one client go through one libcurl handle, so they share
// one kept-alive connection per host. Each host is reached the way the
// system's proxy settings say, found once per run (ProxyMemory); when that
// search gave no answer in time and the direct way fails too, the reason
// says that the network's proxy script did not answer. Every wait (the
// network, a pause, the proxy's discovery) ends at once when the owner's
// stop is asked for, with BatchStopped. Every failure is a Failure whose
// message is a Portuguese phrase for the log.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "google/curl_session.h"
#include "google/google_answer.h"
#include "google/system_proxy.h"
#include "translation/interfaces.h"

namespace tradutor {

struct GoogleEndpoint {
  bool on_clients5;  // else on googleapis
  // The address after the host's base: `path` + the language code + `rest`.
  std::string_view path;
  std::string_view rest;
  AnswerShape shape;
};

inline constexpr std::array<GoogleEndpoint, 4> kGoogleEndpoints = {{
    {false, "/translate_a/single?client=dict-chrome-ex&sl=auto&tl=", "&dt=t&ie=UTF-8&oe=UTF-8",
     AnswerShape::kSegments},
    {false, "/translate_a/single?client=gtx&sl=auto&tl=", "&dt=t&ie=UTF-8&oe=UTF-8",
     AnswerShape::kSegments},
    {false, "/translate_a/single?client=at&sl=auto&tl=", "&dt=t&ie=UTF-8&oe=UTF-8",
     AnswerShape::kSegments},
    {true, "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=", "", AnswerShape::kSingleText},
}};

// Which endpoint last gave a translation: where every later request starts.
// It lives as long as whoever made it (the program's factory: the whole run)
// and is never saved. Not for use from two threads at once.
class EndpointMemory {
 public:
  std::size_t start() const { return last_good_; }
  void remember(std::size_t endpoint) { last_good_ = endpoint; }

 private:
  std::size_t last_good_ = 0;
};

struct GoogleTranslatorOptions {
  // Base addresses (scheme, host and port, no final slash) of the two hosts.
  std::string googleapis_base = "https://translate.googleapis.com";
  std::string clients5_base = "https://clients5.google.com";

  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  std::chrono::milliseconds request_timeout = std::chrono::seconds(60);
  // A transfer during which not one byte moves for this long is abandoned
  // (libcurl judges the speed over the last few seconds, so it takes some
  // seconds more).
  std::chrono::seconds stall_time = std::chrono::seconds(20);
  // No real answer to a 5000-character text comes near this.
  std::size_t max_answer_bytes = 16 * 1024 * 1024;

  // The pause before each new try after a failure of the network, over one
  // whole request; as many tries follow the first as there are pauses.
  std::vector<std::chrono::milliseconds> retry_pauses = {
      std::chrono::seconds(1), std::chrono::seconds(3), std::chrono::seconds(7)};
  // The pause before each new try on the same endpoint after a server error.
  std::vector<std::chrono::milliseconds> server_error_pauses = {std::chrono::seconds(2)};
  // Once asked for, the request under way is abandoned and translate()
  // throws BatchStopped, whatever it was waiting on.
  std::stop_token stop;
  // How a pause is waited out; when empty, by sleeping until the pause is
  // over or the stop is asked for.
  std::function<void(std::chrono::milliseconds)> pause;
  // Finds the proxy route to each host, once per run (see ProxyMemory); the
  // system's settings when empty.
  ProxyFinder find_proxy;
  // How long finding the route may take before the run goes direct.
  std::chrono::milliseconds proxy_discovery_limit = kProxyDiscoveryLimit;
};

class GoogleTranslator final : public Translator {
 public:
  // `memory`: where requests start, and `proxies`: the route to each host,
  // both shared with the other clients of the run; each of its own when
  // null. Throws Failure when libcurl cannot be set up.
  explicit GoogleTranslator(GoogleTranslatorOptions options = {},
                            std::shared_ptr<EndpointMemory> memory = nullptr,
                            std::shared_ptr<ProxyMemory> proxies = nullptr);

  std::string translate(std::string_view text, std::string_view lang) override;

 private:
  // The translation of `inner` (no white space at its edges).
  std::string request_translation(std::string_view inner, std::string_view lang);

  GoogleTranslatorOptions options_;
  std::shared_ptr<EndpointMemory> memory_;
  std::shared_ptr<ProxyMemory> proxies_;
  CurlSession session_;
};

// What the desktop program makes once at start-up: each call makes a new
// client with `options` (by default Google's real endpoints), all of them
// sharing one EndpointMemory and one ProxyMemory that live as long as the
// factory.
TranslatorFactory google_translator_factory(GoogleTranslatorOptions options = {});

}  // namespace tradutor
