// The desktop's proxy settings (GNOME, KDE, a setup script) as libproxy
// answers them.
#include <proxy.h>

#include <memory>
#include <string>
#include <vector>

#include "google/system_proxy_platform.h"

namespace tradutor::platform {
namespace {

// libproxy's answer for `url` (addresses such as "direct://",
// "http://host:port", best first); empty when libproxy cannot be set up.
std::vector<std::string> libproxy_answer(const std::string& url) {
  std::vector<std::string> answer;
  const std::unique_ptr<pxProxyFactory, decltype(&px_proxy_factory_free)> factory(
      px_proxy_factory_new(), &px_proxy_factory_free);
  if (factory == nullptr) return answer;
  const std::unique_ptr<char*, decltype(&px_proxy_factory_free_proxies)> proxies(
      px_proxy_factory_get_proxies(factory.get(), url.c_str()), &px_proxy_factory_free_proxies);
  if (proxies != nullptr) {
    for (char** entry = proxies.get(); *entry != nullptr; ++entry) answer.emplace_back(*entry);
  }
  return answer;
}

}  // namespace

ProxyRoute settings_route(const std::string& url, const ProxyTarget& target,
                          const EnvironmentLookup& environment) {
  return libproxy_route(libproxy_answer(url), target, environment);
}

}  // namespace tradutor::platform
