#include "google/proxy_choice.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "translation/characters.h"

namespace tradutor {
namespace {

// One part of a URL libcurl has read, in lower case.
std::optional<std::string> url_part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, flags) != CURLUE_OK || value == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<char, decltype(&curl_free)> owned(value, &curl_free);
  return lower_ascii(value);
}

bool is_separator(char c, std::string_view separators) {
  return separators.find(c) != std::string_view::npos;
}

// The non-empty pieces of `text` between any of `separators`.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || is_separator(text[at], separators)) {
      if (at > start) pieces.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  return pieces;
}

constexpr std::string_view kBlanks = " \t\r\n";

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The schemes of proxies libcurl can use, with the port each has when none
// is given (WinINet's and a PAC's "host" alone means port 80; libcurl's
// own default would be 1080).
struct ProxyScheme {
  std::string_view name;
  std::string_view port;
};
constexpr std::array<ProxyScheme, 6> kProxySchemes = {{
    {"http", "80"},
    {"https", "443"},
    {"socks4", "1080"},
    {"socks4a", "1080"},
    {"socks5", "1080"},
    {"socks5h", "1080"},
}};

// One proxy, every part spelled out.
struct ProxyAddress {
  std::string scheme;
  std::string user_info;  // "user:password", without the "@"; empty when none
  std::string host;
  std::string port;
};

// Reads "[scheme://][user:password@]host[:port][/]", taking `default_scheme`
// when it has none. Nothing when it is no proxy libcurl can use. "socks://"
// is read as a SOCKS 5 proxy that resolves names, as desktops mean it.
std::optional<ProxyAddress> read_proxy(std::string_view text, std::string_view default_scheme) {
  text = trim(text);
  ProxyAddress address;
  if (const std::size_t end = text.find("://"); end != std::string_view::npos) {
    address.scheme = lower_ascii(text.substr(0, end));
    text.remove_prefix(end + 3);
  } else {
    address.scheme = std::string(default_scheme);
  }
  if (address.scheme == "socks") address.scheme = "socks5h";
  const auto* scheme = std::find_if(kProxySchemes.begin(), kProxySchemes.end(),
                                    [&](const ProxyScheme& s) { return s.name == address.scheme; });
  if (scheme == kProxySchemes.end()) return std::nullopt;

  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  if (text.find('/') != std::string_view::npos) return std::nullopt;
  if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
    address.user_info = std::string(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  // The port follows the last colon, but an IPv6 host's colons are inside
  // its brackets.
  const std::size_t bracket = text.rfind(']');
  const std::size_t colon = text.rfind(':');
  std::string_view host = text;
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const std::string_view port = text.substr(colon + 1);
    if (!all_digits(port)) return std::nullopt;
    address.port = std::string(port);
    host = text.substr(0, colon);
  } else {
    address.port = std::string(scheme->port);
  }
  if (host.empty() || host.find_first_of(kBlanks) != std::string_view::npos) return std::nullopt;
  address.host = std::string(host);
  return address;
}

ProxyRoute proxy_route(const ProxyAddress& address) {
  ProxyRoute route;
  route.source = ProxyRoute::Source::kProxy;
  route.proxy = address.scheme + "://";
  if (!address.user_info.empty()) route.proxy.append(address.user_info).append("@");
  route.proxy.append(address.host).append(":").append(address.port);
  route.shown = address.host + ":" + address.port;
  route.with_credentials = !address.user_info.empty();
  return route;
}

bool is_loopback(std::string_view host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  return host.substr(0, 4) == "127." && std::all_of(host.begin(), host.end(), [](char c) {
           return c == '.' || (c >= '0' && c <= '9');
         });
}

// Whether `text` matches `pattern`, whose "*" stands for any run of
// characters; both in lower case.
bool matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Whether one entry of a WinINet bypass list takes `target` out of the
// proxy: "[scheme://]host-pattern[:port]", a leading dot standing for "*.".
bool bypass_entry_matches(std::string_view entry, const ProxyTarget& target) {
  std::string pattern = lower_ascii(entry);
  if (const std::size_t end = pattern.find("://"); end != std::string::npos) {
    if (pattern.substr(0, end) != target.scheme) return false;
    pattern.erase(0, end + 3);
  }
  const std::size_t bracket = pattern.rfind(']');
  const std::size_t colon = pattern.rfind(':');
  // A colon after the brackets, or the only one: no bare IPv6 address.
  const bool has_port =
      colon != std::string::npos &&
      (bracket != std::string::npos ? colon > bracket : pattern.find(':') == colon);
  if (has_port) {
    if (pattern.substr(colon + 1) != target.port) return false;
    pattern.erase(colon);
  }
  if (!pattern.empty() && pattern.front() == '.') pattern.insert(pattern.begin(), '*');
  return matches(pattern, target.host);
}

bool bypassed(std::string_view bypass, const ProxyTarget& target) {
  bool loopback_bypassed = true;
  for (const std::string_view entry : split(bypass, "; \t\r\n")) {
    const std::string word = lower_ascii(entry);
    if (word == "<-loopback>") {
      loopback_bypassed = false;
    } else if (word == "<local>") {
      if (!target.host.empty() && target.host.find('.') == std::string::npos &&
          target.host.front() != '[') {
        return true;
      }
    } else if (bypass_entry_matches(entry, target)) {
      return true;
    }
  }
  return loopback_bypassed && is_loopback(target.host);
}

// The manual proxy of WinINet's settings for `target`'s scheme: the one for
// every scheme, else the one for this scheme, else the SOCKS one.
std::optional<ProxyAddress> manual_proxy(std::string_view proxy, const ProxyTarget& target) {
  const std::vector<std::string_view> entries = split(proxy, "; \t\r\n");
  std::optional<std::string_view> for_scheme;
  std::optional<std::string_view> for_socks;
  for (const std::string_view entry : entries) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!for_scheme) for_scheme = entry;  // every scheme
      continue;
    }
    const std::string key = lower_ascii(entry.substr(0, equals));
    const std::string_view value = entry.substr(equals + 1);
    if (key == target.scheme && !for_scheme) for_scheme = value;
    if (key == "socks" && !for_socks) for_socks = value;
  }
  if (for_scheme) return read_proxy(*for_scheme, "http");
  // WinINet's SOCKS is version 4; the proxy resolves the name.
  if (for_socks) return read_proxy(*for_socks, "socks4a");
  return std::nullopt;
}

}  // namespace

std::optional<ProxyTarget> proxy_target_of(const std::string& url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (parsed == nullptr || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  std::optional<std::string> scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  std::optional<std::string> host = url_part(parsed.get(), CURLUPART_HOST);
  std::optional<std::string> port = url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  return ProxyTarget{std::move(*scheme), std::move(*host), std::move(*port)};
}

ProxyRoute direct_route() {
  // Every field spelled out: GCC 12 wrongly sees an overlap in assigning a
  // literal to a field once this is inlined (-Wrestrict).
  return ProxyRoute{ProxyRoute::Source::kDirect, std::string(), std::string(1, '*'), std::string(),
                    false};
}

std::optional<ProxyRoute> environment_route(const ProxyTarget& target,
                                            const EnvironmentLookup& lookup) {
  const auto value_of = [&lookup](const char* name) -> std::optional<std::string> {
    std::optional<std::string> value = lookup(name);
    if (value && value->empty()) value.reset();
    return value;
  };
  std::optional<std::string> proxy;
  if (target.scheme == "https") {
    proxy = value_of("https_proxy");
    if (!proxy) proxy = value_of("HTTPS_PROXY");
  } else if (target.scheme == "http") {
    proxy = value_of("http_proxy");
  }
  if (!proxy) proxy = value_of("all_proxy");
  if (!proxy) proxy = value_of("ALL_PROXY");
  if (!proxy) return std::nullopt;

  ProxyRoute route;
  route.source = ProxyRoute::Source::kEnvironment;
  route.proxy = *proxy;
  route.no_proxy = std::string(kLoopbackNames);
  std::optional<std::string> no_proxy = value_of("no_proxy");
  if (!no_proxy) no_proxy = value_of("NO_PROXY");
  // "*" alone is every host, as libcurl reads it; in a list after the
  // loopback names it would be one more name, matching none.
  if (no_proxy && trim(*no_proxy) == "*") return direct_route();
  if (no_proxy) route.no_proxy.append(",").append(*no_proxy);
  if (const std::optional<ProxyAddress> address = read_proxy(*proxy, "http")) {
    route.with_credentials = !address->user_info.empty();
    // Whether libcurl's own reading of no_proxy takes the host out is
    // libcurl's to say; the proxy is named only when nothing could.
    if (!no_proxy && !is_loopback(target.host)) route.shown = address->host + ":" + address->port;
  }
  return route;
}

bool asks_script(const WindowsProxySettings& settings) {
  return settings.auto_detect || !settings.setup_script.empty();
}

ProxyRoute windows_route(const WindowsProxySettings& settings, const ProxyTarget& target,
                         const std::optional<std::string>& script_answer) {
  if (asks_script(settings) && script_answer) {
    if (std::optional<ProxyRoute> route = pac_route(*script_answer)) return std::move(*route);
  }
  if (bypassed(settings.bypass, target)) return direct_route();
  if (const std::optional<ProxyAddress> address = manual_proxy(settings.proxy, target)) {
    return proxy_route(*address);
  }
  return direct_route();
}

std::optional<ProxyRoute> pac_route(std::string_view answer) {
  for (const std::string_view piece : split(answer, ";")) {
    const std::string_view entry = trim(piece);
    const std::size_t blank = entry.find_first_of(kBlanks);
    const std::string keyword = lower_ascii(entry.substr(0, blank));
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : trim(entry.substr(blank));
    if (keyword == "direct" && rest.empty()) return direct_route();
    std::string_view scheme;
    if (keyword == "proxy" || keyword == "http") scheme = "http";
    if (keyword == "https") scheme = "https";
    if (keyword == "socks" || keyword == "socks4") scheme = "socks4a";
    if (keyword == "socks5") scheme = "socks5h";
    if (scheme.empty() || rest.empty() || rest.find("://") != std::string_view::npos) continue;
    if (const std::optional<ProxyAddress> address = read_proxy(rest, scheme))
      return proxy_route(*address);
  }
  return std::nullopt;
}

std::string pac_form_of_winhttp(bool named_proxy, std::string_view proxy_list) {
  if (!named_proxy) return "DIRECT";
  std::string answer;
  for (const std::string_view entry : split(proxy_list, "; \t\r\n")) {
    if (!answer.empty()) answer.append("; ");
    answer.append("PROXY ").append(entry);
  }
  return answer;
}

ProxyRoute libproxy_route(const std::vector<std::string>& answer, const ProxyTarget& target,
                          const EnvironmentLookup& lookup) {
  // What libproxy reads of the environment for the target (after https_proxy
  // and HTTPS_PROXY, which environment_route has read already) and libcurl
  // does not.
  std::vector<std::string> not_for_target;
  const auto keep_out = [&](const char* name) {
    if (std::optional<std::string> value = lookup(name); value && !value->empty()) {
      not_for_target.push_back(std::move(*value));
    }
  };
  if (target.scheme == "https") keep_out("http_proxy");
  if (target.scheme == "https" || target.scheme == "http") keep_out("HTTP_PROXY");
  for (const std::string& entry : answer) {
    if (lower_ascii(entry) == "direct://") return direct_route();
    if (entry.find("://") == std::string::npos) continue;
    if (std::find(not_for_target.begin(), not_for_target.end(), entry) != not_for_target.end()) {
      continue;
    }
    std::string text = entry;
    // libcurl's SOCKS with the name resolved by the proxy, as a desktop's
    // own programs use it.
    if (lower_ascii(text.substr(0, 9)) == "socks4://") text.replace(0, 9, "socks4a://");
    if (lower_ascii(text.substr(0, 9)) == "socks5://") text.replace(0, 9, "socks5h://");
    if (const std::optional<ProxyAddress> address = read_proxy(text, "http"))
      return proxy_route(*address);
  }
  return direct_route();
}

}  // namespace tradutor
