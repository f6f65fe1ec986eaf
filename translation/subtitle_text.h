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

struct SourceText {
  // UTF-8, with line feeds only.
  std::string text;
  // The name of the encoding the bytes were read in ("windows-1252",
  // "UTF-16LE"); empty when they were UTF-8.
  std::string_view encoding;
};

// Turns a file's bytes into its text. Valid UTF-8 is taken as it is; a
// UTF-16 or UTF-32 byte-order mark says the encoding; any other bytes are
// decoded in the encoding ICU's detector finds (encoding_detection.h),
// strictly (strict_decoding.h). Throws Failure with the reason when the bytes
// are no text, their encoding cannot be told, or they cannot be decoded in
// it. In the text each CR LF pair or lone CR becomes one line feed; a
// byte-order mark is kept as its first character (U+FEFF).
SourceText read_source_text(std::string bytes);

// `text` with each CR LF pair or lone CR made one line feed. In place.
std::string with_line_feeds(std::string text);

// The bytes to write for `text`: each line feed becomes `line_end`.
std::string with_line_ends(std::string text, std::string_view line_end);

}  // namespace tradutor
