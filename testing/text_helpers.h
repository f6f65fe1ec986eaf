// Small text helpers for tests.
#pragma once

#include <utf8.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tradutor::testing {

inline std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(utf8::distance(text.begin(), text.end()));
}

inline std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace tradutor::testing
