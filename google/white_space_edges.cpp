#include "google/white_space_edges.h"

#include <utf8.h>

#include <cstdint>

namespace tradutor {
namespace {

// Unicode's White_Space property.
bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

constexpr std::uint32_t kByteOrderMark = 0xFEFF;

}  // namespace

WhiteSpaceEdges split_white_space_edges(std::string_view text) {
  const auto begin = text.begin();
  const auto end = text.end();

  auto inner_begin = begin;
  while (inner_begin != end) {
    auto next = inner_begin;
    if (!is_white_space(utf8::next(next, end))) break;
    inner_begin = next;
  }
  auto inner_end = end;
  while (inner_end != inner_begin) {
    auto previous = inner_end;
    if (!is_white_space(utf8::prior(previous, inner_begin))) break;
    inner_end = previous;
  }

  const auto offset = [&](auto it) { return static_cast<std::size_t>(it - begin); };
  return {text.substr(0, offset(inner_begin)),
          text.substr(offset(inner_begin), offset(inner_end) - offset(inner_begin)),
          text.substr(offset(inner_end))};
}

bool holds_nothing_to_translate(std::string_view text) {
  for (auto it = text.begin(); it != text.end();) {
    const std::uint32_t c = utf8::next(it, text.end());
    if (c != kByteOrderMark && !is_white_space(c)) return false;
  }
  return true;
}

}  // namespace tradutor
