// ProxyMemory: the proxy route of each host, found once per run.
//
// The first request to a host finds its route through the finder, on a
// helper thread, the caller waiting through its wait hook meanwhile
// (call_on_helper_thread); every later request of the run takes the route
// found. It lives in the program's factory, beside the endpoint memory, and
// is never saved. Not for use from two threads at once.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "google/proxy_choice.h"
#include "translation/translator.h"

namespace tradutor {

// Finds the route for a host's base address ("https://host[:port]"). It may
// block for seconds and runs on a helper thread, so it must own whatever it
// uses.
using ProxyFinder = std::function<ProxyRoute(const std::string& base_url)>;

class ProxyMemory {
 public:
  // `finder`: the system's settings (find_system_proxy) when empty.
  explicit ProxyMemory(ProxyFinder finder = {});

  // The route for `base_url`, found the first time while `while_waiting`
  // is called. What `while_waiting` throws leaves as it is, and nothing is
  // remembered.
  ProxyRoute route_for(const std::string& base_url, const WaitHook& while_waiting);

 private:
  ProxyFinder finder_;
  std::map<std::string, ProxyRoute> routes_;
};

}  // namespace tradutor
