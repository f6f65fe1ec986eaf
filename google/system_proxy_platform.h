// What each system's half gives system_proxy.cpp: the system's own proxy
// settings as the system says them, read with its own calls and no rule of
// choice (those are proxy_choice.h's). system_proxy_windows.cpp holds the
// Windows half (WinHTTP), system_proxy_posix.cpp the Linux one (libproxy);
// for system_proxy.cpp alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "google/proxy_choice.h"

namespace tradutor::platform {

#ifdef _WIN32
// WinINet's per-user settings (WinHttpGetIEProxyConfigForCurrentUser);
// nothing when they cannot be read.
std::optional<WindowsProxySettings> windows_proxy_settings();

// What WPAD or the setup script of `settings` gives for `url`, in a PAC's
// form (WinHttpGetProxyForUrl); nothing when it gives nothing (no WPAD
// server, a script that cannot be had or run). Throws ProxyScriptSilent when
// the search or the download gave up for want of an answer.
std::optional<std::string> windows_script_answer(const std::string& url,
                                                 const WindowsProxySettings& settings);
#else
// libproxy's answer for `url` (addresses such as "direct://",
// "http://host:port", best first); empty when libproxy cannot be set up.
std::vector<std::string> libproxy_answer(const std::string& url);
#endif

}  // namespace tradutor::platform
