// Small text helpers for tests.
#pragma once

#include <utf8.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tradutor::test {

inline std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(utf8::distance(text.begin(), text.end()));
}

// The line end the program writes files with on this system. Spelled out here
// rather than taken from the program, so that the tests check it.
#ifdef _WIN32
inline constexpr std::string_view kSystemLineEnd = "\r\n";
#else
inline constexpr std::string_view kSystemLineEnd = "\n";
#endif

// `text` as the program writes it to a file: each line feed as kSystemLineEnd.
inline std::string as_written(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out.append(kSystemLineEnd);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// `text` cut after each line feed, each line with its line feed; no empty
// line at the end.
inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

inline std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace tradutor::test
