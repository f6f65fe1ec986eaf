// RegistryProxySettings: Windows' per-user proxy settings written for a
// test into the registry as Windows' own settings write them (the value
// DefaultConnectionSettings of the current user's key
// Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections),
// and put back as they were when it goes. Windows only.
#pragma once

#include <optional>
#include <string>

#include "google/proxy_choice.h"

namespace tradutor::test {

class RegistryProxySettings {
 public:
  // Throws std::runtime_error when the registry cannot be written.
  explicit RegistryProxySettings(const WindowsProxySettings& settings);
  ~RegistryProxySettings();
  RegistryProxySettings(const RegistryProxySettings&) = delete;
  RegistryProxySettings& operator=(const RegistryProxySettings&) = delete;

 private:
  std::optional<std::string> before_;  // the value's bytes; nothing when there was none
};

}  // namespace tradutor::test
