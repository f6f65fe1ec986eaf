#include "google/system_proxy.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "google/helper_thread_call.h"
#include "google/system_proxy_platform.h"

namespace tradutor {
namespace {

// getenv while the proxy is found: nothing in this program sets a variable
// once it runs.
std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

ProxyRoute find_system_proxy(const std::string& url) {
  const std::optional<ProxyTarget> target = proxy_target_of(url);
  if (!target) return direct_route();
  if (std::optional<ProxyRoute> route = environment_route(*target, &environment_variable)) {
    return *route;
  }
  return platform::settings_route(url, *target, &environment_variable);
}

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
