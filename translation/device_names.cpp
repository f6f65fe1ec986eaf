#include "translation/device_names.h"

#include <array>

#include "translation/characters.h"

namespace tradutor {
namespace {

constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
// Followed by one digit from 1 to 9.
constexpr std::array<std::string_view, 2> kNumberedDevices = {"com", "lpt"};

bool equal_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (to_lower_ascii(text[i]) != lower[i]) return false;
  }
  return true;
}

std::string_view without_trailing(std::string_view text, std::string_view characters) {
  const std::size_t last = text.find_last_not_of(characters);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace

bool is_windows_device_name(std::string_view name) {
  const std::string_view kept = without_trailing(name, ". ");
  const std::string_view base = without_trailing(kept.substr(0, kept.find('.')), " ");
  for (const std::string_view device : kDevices) {
    if (equal_ignoring_ascii_case(base, device)) return true;
  }
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  for (const std::string_view device : kNumberedDevices) {
    if (equal_ignoring_ascii_case(base.substr(0, 3), device)) return true;
  }
  return false;
}

}  // namespace tradutor
