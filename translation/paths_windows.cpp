// Paths and UTF-8 on Windows, where a path is UTF-16 that need not be well
// formed. The build compiles it on Windows alone; the shared part is paths.cpp.
#include <utf8.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "translation/paths.h"

namespace tradutor {
namespace {

bool is_lead_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_trail_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether `bytes` starts with the three bytes that stand for an unpaired
// surrogate in to_utf8's text (ED A0..BF 80..BF).
bool starts_with_lone_surrogate(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  return bytes.size() >= 3 && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF &&
         byte(2) >= 0x80 && byte(2) <= 0xBF;
}

}  // namespace

// A Windows name is UTF-16 that need not be well formed: NTFS takes an
// unpaired surrogate. Such a unit becomes the three bytes UTF-8 would give its
// value (not valid UTF-8, so display_text shows U+FFFD), and from_utf8 turns
// them back: the round trip keeps every name exactly, as on Linux.
std::string to_utf8(const std::filesystem::path& path) {
  const std::wstring& units = path.native();
  std::string text;
  text.reserve(units.size());
  auto out = std::back_inserter(text);
  for (auto unit = units.begin(); unit != units.end();) {
    const bool pair =
        is_lead_surrogate(*unit) && unit + 1 != units.end() && is_trail_surrogate(*(unit + 1));
    if (!pair && (is_lead_surrogate(*unit) || is_trail_surrogate(*unit))) {
      out = utf8::unchecked::append(static_cast<std::uint32_t>(*unit), out);
      ++unit;
      continue;
    }
    const auto next = unit + (pair ? 2 : 1);
    out = utf8::unchecked::utf16to8(unit, next, out);
    unit = next;
  }
  return text;
}

std::filesystem::path from_utf8(std::string_view utf8) {
  std::wstring units;
  units.reserve(utf8.size());
  auto out = std::back_inserter(units);
  while (!utf8.empty()) {
    const auto invalid = utf8::find_invalid(utf8.begin(), utf8.end());
    out = utf8::utf8to16(utf8.begin(), invalid, out);
    utf8.remove_prefix(static_cast<std::size_t>(invalid - utf8.begin()));
    if (utf8.empty()) break;
    if (starts_with_lone_surrogate(utf8)) {
      auto bytes = utf8.begin();
      *out++ = static_cast<wchar_t>(utf8::unchecked::next(bytes));
      utf8.remove_prefix(3);
    } else {
      *out++ = L'\uFFFD';  // a byte that is no part of any name Windows can hold
      utf8.remove_prefix(1);
    }
  }
  return std::filesystem::path(std::move(units));
}

}  // namespace tradutor
