// The address a proxy route is for, read from a web address by libcurl's
// own URL parser.
#pragma once

#include <optional>
#include <string>

#include "google/proxy_choice.h"

namespace tradutor {

// `url`'s scheme, host (in lower case, an IPv6 host in brackets) and port
// (the scheme's own when none is given); nothing when it is no web address.
std::optional<ProxyTarget> proxy_target_of(const std::string& url);

}  // namespace tradutor
