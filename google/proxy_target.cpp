#include "google/proxy_target.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace tradutor {
namespace {

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, flags) != CURLUE_OK || value == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<char, decltype(&curl_free)> owned(value, &curl_free);
  std::string text(value);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

}  // namespace

std::optional<ProxyTarget> proxy_target_of(const std::string& url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (parsed == nullptr || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  std::optional<std::string> scheme = part(parsed.get(), CURLUPART_SCHEME);
  std::optional<std::string> host = part(parsed.get(), CURLUPART_HOST);
  std::optional<std::string> port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return ProxyTarget{std::move(*scheme), std::move(*host), std::move(*port)};
}

}  // namespace tradutor
