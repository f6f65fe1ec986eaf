// The text of a subtitle file as it is read and as it is written.
#pragma once

#include <string>
#include <string_view>

namespace tradutor {

// The line end of the system the program runs on.
#ifdef _WIN32
inline constexpr std::string_view kSystemLineEnd = "\r\n";
#else
inline constexpr std::string_view kSystemLineEnd = "\n";
#endif

// Turns a file's bytes into its text: they must be valid UTF-8 (else throws
// Failure), and each CR LF pair or lone CR becomes one line feed. A byte-order
// mark is kept as the text's first character. One pass, in place.
std::string read_utf8_text(std::string bytes);

// The bytes to write for `text`: each line feed becomes `line_end`.
std::string with_line_ends(std::string text, std::string_view line_end);

}  // namespace tradutor
