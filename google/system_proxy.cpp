#include "google/system_proxy.h"

#include <cstdlib>
#include <optional>

#include "google/proxy_target.h"
#include "google/system_proxy_platform.h"

namespace tradutor {

// getenv while the proxy is found: nothing in this program sets a variable
// once it runs.
std::optional<std::string> platform::environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ProxyRoute find_system_proxy(const std::string& url) {
  const std::optional<ProxyTarget> target = proxy_target_of(url);
  if (!target) return direct_route();
  if (std::optional<ProxyRoute> route =
          environment_route(*target, &platform::environment_variable)) {
    return *route;
  }
  return platform::desktop_proxy(url, *target);
}

}  // namespace tradutor
