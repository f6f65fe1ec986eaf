// Each system's half of finding a proxy: the system's own proxy settings,
// read with its own calls, turned into a route by proxy_choice.h's rules.
// system_proxy_windows.cpp holds the Windows half (WinHTTP),
// system_proxy_posix.cpp the Linux one (libproxy); for system_proxy.cpp
// alone, which asks it once the environment had nothing.
#pragma once

#include <string>

#include "google/proxy_choice.h"

namespace tradutor::platform {

// The route the system's settings give for `url`, whose parts are `target`;
// `environment` reads a variable for the rules that look at one. Throws
// ProxyScriptSilent when a setup script's search or download gave up for want
// of an answer.
ProxyRoute settings_route(const std::string& url, const ProxyTarget& target,
                          const EnvironmentLookup& environment);

}  // namespace tradutor::platform
