// Decoding a source's bytes in a known encoding into UTF-8 text, strictly:
// nothing is replaced and nothing is guessed.
#pragma once

#include <string>
#include <string_view>

#include "translation/encodings.h"

namespace tradutor {

// The reasons a decoding fails with (a Failure's message).
inline constexpr std::string_view kNotSubtitleText =
    "o arquivo não parece ser um texto de legendas";
// "o arquivo não pôde ser lido como {name}: a linha {line} tem bytes que essa
// codificação não admite".
std::string undecodable_reason(std::string_view encoding_name, std::size_t line);

// The text of `bytes` in `encoding`, as UTF-8, its line ends as they were and
// a byte-order mark kept as U+FEFF. Throws Failure with undecodable_reason,
// naming the line it is on, for a byte sequence the encoding cannot decode
// (one cut short at the end included) or decodes into a control of U+0080 to
// U+009F (a byte a Windows code page leaves unused); with kNotSubtitleText
// for another control character that no text file holds (any below U+0020
// but tab, line feed, form feed and carriage return; DEL).
std::string decode_strictly(std::string_view bytes, const Encoding& encoding);

}  // namespace tradutor
