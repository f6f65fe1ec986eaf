// The proxy route of each host: found from what the system says, in the
// order below, and remembered for the run.
//
// The order (find_system_proxy): the environment variables libcurl reads,
// where set; else the system's own settings: on Windows the per-user ones,
// through WinHTTP, with WPAD or a setup script (system_proxy_windows.cpp); on
// Linux the desktop's, through libproxy (system_proxy_posix.cpp). Those two
// files make the system calls and nothing else; the rules that turn each
// answer into libcurl's options are the pure proxy_choice.h.
//
// The memory (ProxyMemory): the first request to a host finds its route
// through the finder, on a helper thread, for at most the discovery limit
// (call_with_time_limit), since WPAD or a setup script's download can block
// for long; every later request of the run takes the route found. A finder
// that gives no answer in time (a setup script or a WPAD search that never
// answers), or says that its script did not (ProxyScriptSilent), counts as no
// proxy, as browsers do: that host and every later one of the run go direct,
// without asking again. It lives in the program's factory, beside the
// endpoint memory, and is never saved. Not for use from two threads at once.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "google/proxy_choice.h"

namespace tradutor {

// The route for the requests to `url` ("https://host[:port]..."). Direct
// when the address cannot be read or the system says nothing usable.
// Throws ProxyScriptSilent when the system's own search for a setup script
// (WPAD), or the script's download, gave up for want of an answer. It
// touches nothing but its own argument and result.
ProxyRoute find_system_proxy(const std::string& url);

class ProxyScriptSilent : public std::exception {
 public:
  const char* what() const noexcept override { return "o script de proxy da rede não respondeu"; }
};

// Finds the route for a host's base address ("https://host[:port]"). It may
// block for long and runs on a helper thread, so it must own whatever it
// uses.
using ProxyFinder = std::function<ProxyRoute(const std::string& base_url)>;

// How long a proxy's discovery may take before the run goes direct.
inline constexpr std::chrono::milliseconds kProxyDiscoveryLimit = std::chrono::seconds(10);

class ProxyMemory {
 public:
  // `finder`: the system's settings (find_system_proxy) when empty.
  explicit ProxyMemory(ProxyFinder finder = {},
                       std::chrono::milliseconds discovery_limit = kProxyDiscoveryLimit);

  // The route for `base_url`, found the first time. Throws BatchStopped as
  // soon as `stop` is asked for while it is being found; nothing is then
  // remembered.
  ProxyRoute route_for(const std::string& base_url, const std::stop_token& stop);

  // Whether a discovery gave no answer in time, so that the run goes direct.
  bool script_unanswered() const { return script_unanswered_; }

 private:
  ProxyFinder finder_;
  std::chrono::milliseconds discovery_limit_;
  std::map<std::string, ProxyRoute> routes_;
  bool script_unanswered_ = false;
};

}  // namespace tradutor
