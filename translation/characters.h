// The classes of characters that the rules on names, tags, time lines and
// blocks share. They are tested on single bytes of UTF-8 text: no byte of a
// character beyond ASCII falls in any of them.
#pragma once

namespace tradutor {

// A space or a tab: the white space inside a line, where a long line is cut
// and that a tag or a time line may hold.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `c` in lower case when it is an ASCII capital letter; any other byte as it is.
constexpr char to_lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace tradutor
