// Which encoding a source that is not UTF-8 is written in, as ICU's detector
// (ucsdet) judges from its bytes.
#pragma once

#include <string_view>

#include "translation/encodings.h"

namespace tradutor {

inline constexpr std::string_view kUnknownEncoding =
    "não foi possível reconhecer a codificação do arquivo; salve-o como UTF-8 (no Bloco de "
    "Notas: Salvar como, Codificação: UTF-8)";

// The encoding to decode `bytes` (not valid UTF-8, no byte-order mark) in.
// - Bytes with NUL in them are text only as UTF-16 or UTF-32, when the
//   detector sees their pattern clearly; otherwise they are no text (throws
//   Failure with kNotSubtitleText).
// - An answer of UTF-8 means the bytes are UTF-8 but for a few broken
//   sequences: UTF-8 is returned, so that reading them fails naming the line.
// - Otherwise the most likely answer the program takes; an answer the
//   detector has too little ground for is not taken, and when none is left
//   throws Failure with kUnknownEncoding.
const Encoding& detect_encoding(std::string_view bytes);

}  // namespace tradutor
