// What system_proxy.cpp needs of each system (system_proxy_posix.cpp,
// system_proxy_windows.cpp), and what it gives them; for those files alone.
#pragma once

#include <optional>
#include <string>

#include "google/proxy_choice.h"

namespace tradutor::platform {

// The value of the environment variable `name` (an EnvironmentLookup);
// nothing when it is unset. In system_proxy.cpp.
std::optional<std::string> environment_variable(const char* name);

// The system's own settings for `url` (whose parts are `target`), after the
// environment had nothing: Windows' per-user settings, or the desktop's.
ProxyRoute desktop_proxy(const std::string& url, const ProxyTarget& target);

}  // namespace tradutor::platform
