// GoogleTranslator: the Translator that asks the Google Translate web service,
// the keyless one that browser extensions use.
//
// A text is sent in one POST, its edges of white space kept aside and put
// back around the answer. The endpoints are tried in this order, and one
// found blocked is skipped for the rest of the client's life:
//   1. {googleapis}/translate_a/single?client=gtx
//   2. {googleapis}/translate_a/single?client=dict-chrome-ex
//   3. {clients5}/translate_a/t?client=dict-chrome-ex
// A transient failure (time-out, lost connection, status 5xx) is tried again
// after each of the retry pauses; a block is never tried again on the same
// endpoint. All requests of one client go through one libcurl handle, so they
// share one kept-alive connection. Every failure is a Failure whose message
// is a Portuguese phrase for the log.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "translation/curl_session.h"
#include "translation/translator.h"

namespace tradutor {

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

  // The pause before each new try after a transient failure; as many tries
  // follow the first as there are pauses.
  std::vector<std::chrono::milliseconds> retry_pauses = {
      std::chrono::seconds(1), std::chrono::seconds(3), std::chrono::seconds(7)};
  // How a pause is waited out; sleeping when empty.
  std::function<void(std::chrono::milliseconds)> pause;
};

class GoogleTranslator final : public Translator {
 public:
  // Throws Failure when libcurl cannot be set up.
  explicit GoogleTranslator(GoogleTranslatorOptions options = {});

  std::string translate(std::string_view text, std::string_view lang) override;

 private:
  // The translation of `inner` (no white space at its edges).
  std::string request_translation(std::string_view inner, std::string_view lang);

  GoogleTranslatorOptions options_;
  CurlSession session_;
  // The first endpoint not yet found blocked; past the last when all are.
  std::size_t endpoint_ = 0;
};

// What the desktop program uses: each call makes a new client with the
// default options, that is Google's real endpoints.
TranslatorFactory google_translator_factory();

}  // namespace tradutor
