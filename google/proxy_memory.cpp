#include "google/proxy_memory.h"

#include <utility>

#include "google/helper_thread_call.h"
#include "google/system_proxy.h"

namespace tradutor {

ProxyMemory::ProxyMemory(ProxyFinder finder)
    : finder_(finder ? std::move(finder) : ProxyFinder(&find_system_proxy)) {}

ProxyRoute ProxyMemory::route_for(const std::string& base_url, const WaitHook& while_waiting) {
  if (const auto found = routes_.find(base_url); found != routes_.end()) return found->second;
  ProxyRoute route = call_on_helper_thread<ProxyRoute>(
      [finder = finder_, base_url] { return finder(base_url); }, while_waiting);
  return routes_.emplace(base_url, std::move(route)).first->second;
}

}  // namespace tradutor
