// ProxyMemory: the proxy route of each host, found once per run.
//
// The first request to a host finds its route through the finder, on a
// helper thread, for at most the discovery limit (call_with_time_limit);
// every later request of the run takes the route found. A finder that gives
// no answer in time (a setup script or a WPAD search that never answers), or
// says that its script did not (ProxyScriptSilent), counts as no proxy, as
// browsers do: that host and every later one of the run go direct, without
// asking again. It lives in the program's factory, beside the endpoint
// memory, and is never saved. Not for use from two threads at once.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <stop_token>
#include <string>

#include "google/proxy_choice.h"

namespace tradutor {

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
