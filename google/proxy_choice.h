// The proxy choice: from what the system says of proxies to what libcurl
// needs for the requests to one host (CURLOPT_PROXY, CURLOPT_NOPROXY), and
// the host a route is for, read from a web address by libcurl's own URL
// parser.
//
// Pure: it makes no system call. Its caller (system_proxy.cpp) reads the
// settings (the environment, Windows' per-user settings through WinHTTP, the
// desktop's through libproxy) and hands them in. The sources, in the order
// they count:
//  1. the environment variables libcurl itself reads (https_proxy,
//     HTTPS_PROXY, all_proxy, ALL_PROXY; no_proxy, NO_PROXY): where one is
//     set, libcurl is left to them;
//  2. the system's own settings: on Windows WinINet's (a manual proxy, its
//     bypass list, auto-detection, a setup script), on Linux the desktop's
//     as libproxy answers them.
// A proxy that libcurl cannot fail over between (a PAC's list) is taken as
// its first usable entry.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tradutor {

// The address a route is for: its scheme and host in lower case (an IPv6
// host in brackets) and its port in digits.
struct ProxyTarget {
  std::string scheme;
  std::string host;
  std::string port;
};

// `url`'s scheme, host (in lower case, an IPv6 host in brackets) and port
// (the scheme's own when none is given); nothing when it is no web address.
std::optional<ProxyTarget> proxy_target_of(const std::string& url);

// This computer's own names, which no proxy is ever asked for, as
// CURLOPT_NOPROXY lists them.
inline constexpr char kLoopbackNames[] = "localhost,127.0.0.1,::1";

// How the requests to one host go.
struct ProxyRoute {
  enum class Source {
    kEnvironment,  // CURLOPT_PROXY left unset: libcurl reads the environment itself
    kDirect,       // no proxy
    kProxy,        // through `proxy`
  };
  Source source = Source::kDirect;
  // CURLOPT_PROXY for kProxy ("scheme://[user:password@]host:port", every
  // part spelled out); "" for kDirect; for kEnvironment, the variable libcurl
  // will take, as set.
  std::string proxy;
  // CURLOPT_NOPROXY.
  std::string no_proxy;
  // The proxy as a user may be shown it ("host:port", never a password):
  // set when the requests to this host surely go through it.
  std::string shown;
  // Whether `proxy` carries a user name (and password) of its own.
  bool with_credentials = false;

  friend bool operator==(const ProxyRoute&, const ProxyRoute&) = default;
};

// No proxy, for every host: where the system says nothing usable, and for
// the rest of a run whose proxy's discovery gave no answer in time.
ProxyRoute direct_route();

// The value of an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// What the environment says for `target`, as libcurl reads it (for https:
// https_proxy, then HTTPS_PROXY, then all_proxy, then ALL_PROXY; for http
// only http_proxy, then the all_proxy pair): a kEnvironment route when one of
// them is set and not empty, whose NOPROXY is this computer's loopback names
// and the no_proxy (or NO_PROXY) variable's list; direct when that list is
// "*", every host. Nothing otherwise.
std::optional<ProxyRoute> environment_route(const ProxyTarget& target,
                                            const EnvironmentLookup& lookup);

// WinINet's per-user proxy settings, as WinHttpGetIEProxyConfigForCurrentUser
// gives them.
struct WindowsProxySettings {
  bool auto_detect = false;  // "Detectar configurações automaticamente" (WPAD)
  std::string setup_script;  // the setup script's (PAC's) address; empty when none
  // The manual proxy: "host:port" for every scheme, or per scheme
  // "http=host:port;https=host:port;socks=host:port"; empty when none.
  std::string proxy;
  // Where the manual proxy is not used: ";"-separated names with "*"
  // wildcards, "<local>" for names without a dot, "<-loopback>" to send this
  // computer's own names through the proxy too.
  std::string bypass;
};

// Whether the settings ask WPAD or a setup script first.
bool asks_script(const WindowsProxySettings& settings);

// The route for `target` from Windows' settings. `script_answer` is what WPAD
// or the setup script said for the address, in a PAC's form; nothing when it
// said nothing (no WPAD server, a script that could not be had or run). A
// usable answer counts first; then the manual proxy, unless its bypass list
// (or the loopback rule) takes the host out; else direct.
ProxyRoute windows_route(const WindowsProxySettings& settings, const ProxyTarget& target,
                         const std::optional<std::string>& script_answer);

// The first usable entry of a PAC's answer ("DIRECT", "PROXY a:1; PROXY b:2",
// "SOCKS s:1", "SOCKS5 s:1", "HTTPS a:1"): its route, or nothing when no
// entry is usable. SOCKS entries go through libcurl's SOCKS support, the name
// resolved by the proxy.
std::optional<ProxyRoute> pac_route(std::string_view answer);

// WinHTTP's answer for an address (WINHTTP_PROXY_INFO: a named proxy with its
// list "a:1;b:2", or no proxy) in a PAC's form.
std::string pac_form_of_winhttp(bool named_proxy, std::string_view proxy_list);

// The route for `target` from libproxy's answer (addresses such as
// "direct://", "http://host:port", "socks5://host:port", best first): its
// first usable entry, direct when none is. Where the desktop says nothing,
// libproxy answers with an environment variable that libcurl's rule
// (environment_route) keeps from this target: http_proxy or HTTP_PROXY for
// https, HTTP_PROXY for http. An entry that is such a variable's value, as
// set, is not usable.
ProxyRoute libproxy_route(const std::vector<std::string>& answer, const ProxyTarget& target,
                          const EnvironmentLookup& lookup);

}  // namespace tradutor
