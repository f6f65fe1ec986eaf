// The desktop's proxy settings (GNOME, KDE, a setup script) through
// libproxy.
#include <proxy.h>

#include <memory>
#include <string>
#include <vector>

#include "google/system_proxy_platform.h"

namespace tradutor::platform {

ProxyRoute desktop_proxy(const std::string& url, const ProxyTarget& target) {
  const std::unique_ptr<pxProxyFactory, decltype(&px_proxy_factory_free)> factory(
      px_proxy_factory_new(), &px_proxy_factory_free);
  if (factory == nullptr) return direct_route();
  const std::unique_ptr<char*, decltype(&px_proxy_factory_free_proxies)> proxies(
      px_proxy_factory_get_proxies(factory.get(), url.c_str()), &px_proxy_factory_free_proxies);
  std::vector<std::string> answer;
  if (proxies != nullptr) {
    for (char** entry = proxies.get(); *entry != nullptr; ++entry) answer.emplace_back(*entry);
  }
  return libproxy_route(answer, target, &environment_variable);
}

}  // namespace tradutor::platform
