// The proxy the system says for an address: the environment variables
// libcurl reads, where set; else the system's own settings (Windows' per-user
// settings through WinHTTP, with WPAD or a setup script; on Linux the
// desktop's, through libproxy). Each system's half is in its own file
// (system_proxy_posix.cpp, system_proxy_windows.cpp).
//
// It can block for long (WPAD, a setup script's download), so the client
// calls it on a helper thread, for a limited time (ProxyMemory); it touches
// nothing but its own argument and result.
#pragma once

#include <exception>
#include <string>

#include "google/proxy_choice.h"

namespace tradutor {

// The route for the requests to `url` ("https://host[:port]..."). Direct
// when the address cannot be read or the system says nothing usable.
// Throws ProxyScriptSilent when the system's own search for a setup script
// (WPAD), or the script's download, gave up for want of an answer.
ProxyRoute find_system_proxy(const std::string& url);

class ProxyScriptSilent : public std::exception {
 public:
  const char* what() const noexcept override { return "o script de proxy da rede não respondeu"; }
};

}  // namespace tradutor
