// The ways machine translation disturbs the symbols of a subtitle, beyond the
// shortened arrow and the space after each colon (damage_time_lines): spaces
// around separators and inside tags, other arrows, other separators.
#pragma once

#include <string>
#include <string_view>

namespace tradutor::test {

// `text` with each line holding "-->" disturbed in one of these ways, in
// turn, line after line ("00:00:01,000 --> 00:00:04,000" becomes):
//   "00:00:01, 000 --> 00:00:04, 000"        a space after each comma
//   "00:00:01,000 - > 00:00:04,000"          the arrow spaced
//   "00:00:01,000 → 00:00:04,000"            a Unicode arrow
//   "00 : 00 : 01,000 -> 00 : 00 : 04,000"   colons spaced, the arrow shortened
//   "00:00:01.000 --> 00:00:04.000"          the comma turned into a full stop
//   "00: 00: 01,000 -> 00: 00: 04,000"       damage_time_lines' form
//   "00:00:01,000 —> 00:00:04,000"           an em dash
// and every formatting tag spaced out: "< i>", "</ i>", "<b >", "< /b>",
// "< u >", "</u >", "< font ...>", "</ font>" (in the letter case it had).
std::string disturb_symbols(std::string_view text);

}  // namespace tradutor::test
