#include "testing/service/registry_proxy_settings.h"

#include <windows.h>

#include <cstdint>
#include <stdexcept>

namespace tradutor::test {
namespace {

constexpr const wchar_t* kConnections =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
constexpr const wchar_t* kValue = L"DefaultConnectionSettings";

// The flags of the value: what is switched on.
constexpr std::uint32_t kDirect = 1;
constexpr std::uint32_t kManualProxy = 2;
constexpr std::uint32_t kSetupScript = 4;
constexpr std::uint32_t kAutoDetect = 8;

void append_word(std::string& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
  }
}

void append_text(std::string& bytes, const std::string& text) {
  append_word(bytes, static_cast<std::uint32_t>(text.size()));
  bytes += text;
}

// The value as Windows' settings write it: a version, a counter of changes,
// the flags, then the manual proxy, its bypass list and the setup script's
// address, each as a length and its ANSI bytes, then what WPAD last found
// (nothing here).
std::string value_of(const WindowsProxySettings& settings) {
  std::uint32_t flags = kDirect;
  if (!settings.proxy.empty()) flags |= kManualProxy;
  if (!settings.setup_script.empty()) flags |= kSetupScript;
  if (settings.auto_detect) flags |= kAutoDetect;
  std::string bytes;
  append_word(bytes, 0x46);
  append_word(bytes, 1);
  append_word(bytes, flags);
  append_text(bytes, settings.proxy);
  append_text(bytes, settings.bypass);
  append_text(bytes, settings.setup_script);
  bytes.append(32, '\0');
  return bytes;
}

class Key {
 public:
  Key() {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
      throw std::runtime_error("could not open the registry's proxy settings");
    }
  }
  ~Key() { RegCloseKey(key_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  std::optional<std::string> read() const {
    DWORD size = 0;
    if (RegQueryValueExW(key_, kValue, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::string bytes(size, '\0');
    if (RegQueryValueExW(key_, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(bytes.data()),
                         &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
  }
  void write(const std::string& bytes) const {
    if (RegSetValueExW(key_, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS) {
      throw std::runtime_error("could not write the registry's proxy settings");
    }
  }
  void remove() const { RegDeleteValueW(key_, kValue); }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

RegistryProxySettings::RegistryProxySettings(const WindowsProxySettings& settings) {
  const Key key;
  before_ = key.read();
  key.write(value_of(settings));
}

RegistryProxySettings::~RegistryProxySettings() {
  try {
    const Key key;
    if (before_) {
      key.write(*before_);
    } else {
      key.remove();
    }
  } catch (const std::runtime_error&) {
    // Nothing more a test can do.
  }
}

}  // namespace tradutor::test
