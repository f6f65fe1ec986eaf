#include "google/system_proxy.h"

#include <cstdlib>
#include <optional>

#include "google/proxy_target.h"
#include "google/system_proxy_platform.h"

namespace tradutor {

ProxyRoute find_system_proxy(const std::string& url) {
  const std::optional<ProxyTarget> target = proxy_target_of(url);
  if (!target) return direct_route();
  // getenv on the helper thread: nothing in this program sets a variable
  // once it runs.
  const auto lookup = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  if (std::optional<ProxyRoute> route = environment_route(*target, lookup)) return *route;
  return platform::desktop_proxy(url, *target);
}

}  // namespace tradutor
