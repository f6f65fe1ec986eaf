// SubRip time lines: the line of a cue that says when it shows and when it
// goes ("00:00:01,000 --> 00:00:04,000"), as a source writes it and as machine
// translation returns it.
#pragma once

#include <string_view>

namespace tradutor {

// Whether `line` (without its line feed) is a time line as a SubRip reader
// takes it: two times joined by an arrow, where a time is hours (one digit or
// more), ':', minutes (one or two digits), ':', seconds (one or two digits),
// ',' or '.', milliseconds (one to three digits), and the arrow is one dash or
// more and '>' ("-->", or the shortened "->"). Spaces and tabs (and a CR, the
// rest of a CR LF line end) may stand before the line, around the arrow and at
// its end, and the end may carry position coordinates ("X1:100 X2:600 Y1:50
// Y2:80"). Nothing else: "Às 10:30 -> ali" or a line of digits is not a time
// line.
bool is_time_line(std::string_view line);

// Whether `line` is recognisably a time line that the translation service
// disturbed: the same two times, arrow and optional coordinates, with spaces
// (also no-break and thin spaces) anywhere, any of ':', ',' and '.' as each
// separator of a time, and any of these arrows: a run of dashes ('-', '–',
// '—', '−') or '=' ended by '>' ("->", "-->", "--->", "- >", "—>", "=>"), or
// '→', '⟶', '⇒'. Every time line is one. A line that holds anything else
// (words, a clock time without the rest) is not.
bool looks_like_time_line(std::string_view line);

}  // namespace tradutor
