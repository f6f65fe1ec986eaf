// What system_proxy.cpp needs of each system (system_proxy_posix.cpp,
// system_proxy_windows.cpp); for those files alone.
#pragma once

#include <string>

#include "google/proxy_choice.h"

namespace tradutor::platform {

// The system's own settings for `url` (whose parts are `target`), after the
// environment had nothing: Windows' per-user settings, or the desktop's.
ProxyRoute desktop_proxy(const std::string& url, const ProxyTarget& target);

}  // namespace tradutor::platform
