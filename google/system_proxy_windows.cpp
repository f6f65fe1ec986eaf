// Windows' per-user proxy settings (WinINet's, as Settings -> Rede e
// Internet -> Proxy writes them), read through WinHTTP; for auto-detection
// (WPAD) or a setup script, WinHTTP downloads and runs the script and says
// what it gives for the address, within time-outs of its own. What the
// settings mean for a host is proxy_choice.h's to say.
#include <utf8.h>
#include <windows.h>
#include <winhttp.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "google/system_proxy.h"
#include "google/system_proxy_platform.h"

namespace tradutor::platform {
namespace {

// A text WinHTTP made for us, freed with GlobalFree.
class GlobalText {
 public:
  explicit GlobalText(wchar_t* text) : text_(text) {}
  ~GlobalText() {
    if (text_ != nullptr) GlobalFree(text_);
  }
  GlobalText(const GlobalText&) = delete;
  GlobalText& operator=(const GlobalText&) = delete;

  // As UTF-8; empty when there is none. A unit that is no text is dropped.
  std::string utf8() const {
    std::string text;
    if (text_ == nullptr) return text;
    const std::wstring wide(text_);
    try {
      utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(text));
    } catch (const utf8::exception&) {
      text.clear();
    }
    return text;
  }

 private:
  wchar_t* text_;
};

std::wstring wide_of(const std::string& text) {
  std::wstring wide;
  utf8::utf8to16(text.begin(), text.end(), std::back_inserter(wide));
  return wide;
}

struct InternetCloser {
  void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};

// WinINet's per-user settings (WinHttpGetIEProxyConfigForCurrentUser);
// nothing when they cannot be read.
std::optional<WindowsProxySettings> windows_proxy_settings() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (WinHttpGetIEProxyConfigForCurrentUser(&config) == FALSE) return std::nullopt;
  const GlobalText script(config.lpszAutoConfigUrl);
  const GlobalText proxy(config.lpszProxy);
  const GlobalText bypass(config.lpszProxyBypass);

  WindowsProxySettings settings;
  settings.auto_detect = config.fAutoDetect != FALSE;
  settings.setup_script = script.utf8();
  settings.proxy = proxy.utf8();
  settings.bypass = bypass.utf8();
  return settings;
}

// What WPAD or the setup script of `settings` gives for `url`, in a PAC's
// form (WinHttpGetProxyForUrl); nothing when it gives nothing (no WPAD
// server, a script that cannot be had or run). Throws ProxyScriptSilent when
// the search or the download gave up for want of an answer.
std::optional<std::string> windows_script_answer(const std::string& url,
                                                 const WindowsProxySettings& settings) {
  const std::unique_ptr<void, InternetCloser> session(
      WinHttpOpen(L"Tradutor", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                  WINHTTP_NO_PROXY_BYPASS, 0));
  if (session == nullptr) return std::nullopt;
  // Name resolution, connecting, sending and receiving 2.5 s each: a script
  // whose server takes the connection and never answers is given up within
  // the 10 s that the client waits for the proxy's discovery at most.
  WinHttpSetTimeouts(session.get(), 2500, 2500, 2500, 2500);

  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (settings.auto_detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  const std::wstring script = wide_of(settings.setup_script);
  if (!script.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = script.c_str();
  }
  // A script behind the company's own login is fetched with the user's.
  options.fAutoLogonIfChallenged = TRUE;

  const std::wstring address = wide_of(url);
  WINHTTP_PROXY_INFO info{};
  if (WinHttpGetProxyForUrl(session.get(), address.c_str(), &options, &info) == FALSE) {
    if (GetLastError() == ERROR_WINHTTP_TIMEOUT) throw ProxyScriptSilent();
    return std::nullopt;
  }
  const GlobalText proxy(info.lpszProxy);
  const GlobalText bypass(info.lpszProxyBypass);
  return pac_form_of_winhttp(info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.utf8());
}

}  // namespace

// The environment's variables were read before: WinINet's settings are the
// system's own, whatever the environment holds.
ProxyRoute settings_route(const std::string& url, const ProxyTarget& target,
                          const EnvironmentLookup& /*environment*/) {
  const std::optional<WindowsProxySettings> settings = windows_proxy_settings();
  if (!settings) return direct_route();
  std::optional<std::string> answer;
  if (asks_script(*settings)) answer = windows_script_answer(url, *settings);
  return windows_route(*settings, target, answer);
}

}  // namespace tradutor::platform
