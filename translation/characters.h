// The classes of characters that the rules on names, tags, time lines and
// blocks share. They are tested on single bytes of UTF-8 text: no byte of a
// character beyond ASCII falls in any of them.
#pragma once

#include <string>
#include <string_view>

namespace tradutor {

// A space or a tab: the white space inside a line, where a long line is cut
// and that a tag or a time line may hold.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `c` in lower case when it is an ASCII capital letter; any other byte as it is.
constexpr char to_lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` with its ASCII capital letters in lower case.
inline std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = to_lower_ascii(c);
  return lower;
}

// Whether `text` begins with `prefix` (written in lower case), an ASCII
// capital of `text` matching its lower case.
constexpr bool starts_with_lower_ascii(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t at = 0; at < prefix.size(); ++at) {
    if (to_lower_ascii(text[at]) != prefix[at]) return false;
  }
  return true;
}

}  // namespace tradutor
