#include "google/proxy_memory.h"

#include <optional>
#include <utility>

#include "google/helper_thread_call.h"
#include "google/system_proxy.h"

namespace tradutor {

ProxyMemory::ProxyMemory(ProxyFinder finder, std::chrono::milliseconds discovery_limit)
    : finder_(finder ? std::move(finder) : ProxyFinder(&find_system_proxy)),
      discovery_limit_(discovery_limit) {}

ProxyRoute ProxyMemory::route_for(const std::string& base_url, const std::stop_token& stop) {
  if (const auto found = routes_.find(base_url); found != routes_.end()) return found->second;
  if (script_unanswered_) return routes_.emplace(base_url, direct_route()).first->second;
  std::optional<ProxyRoute> route;
  try {
    route = call_with_time_limit<ProxyRoute>(
        [finder = finder_, base_url] { return finder(base_url); }, discovery_limit_, stop);
  } catch (const ProxyScriptSilent&) {
  }
  if (!route) {
    script_unanswered_ = true;
    route = direct_route();
  }
  return routes_.emplace(base_url, std::move(*route)).first->second;
}

}  // namespace tradutor
