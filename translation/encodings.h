// The encodings a source that is not UTF-8 may be read in: what ICU's
// detector may answer, the name a browser gives the encoding it then decodes
// with (the WHATWG Encoding Standard), and the ICU converter that decodes it.
//
// This table is the one place that says which converters the program uses:
// the Windows build ships ICU's data with these converters and no others.
#pragma once

#include <span>
#include <string_view>

namespace tradutor {

struct Encoding {
  // What the detector (ucsdet_getName) answers, or the name of a byte-order
  // mark's encoding.
  std::string_view detector_answer;
  // The WHATWG name of the encoding it is decoded as, as the log shows it.
  std::string_view name;
  // ICU's own name of the converter that decodes it (ucnv_getName gives
  // back exactly this).
  std::string_view converter;
};

// Every encoding the program reads, one row per detector answer.
std::span<const Encoding> known_encodings();

// The row for a detector answer; nullptr for an answer the program does not
// take (EBCDIC pages, ISO-2022-CN/KR, ...).
const Encoding* encoding_for_answer(std::string_view detector_answer);

// The rows of the Unicode encodings, by detector answer.
const Encoding& utf8_encoding();
const Encoding& unicode_encoding(std::string_view detector_answer);

// Whether the encoding is UTF-16 or UTF-32, whose text of subtitles always
// holds NUL bytes (the high bytes of its digits and line ends).
bool is_utf16_or_utf32(const Encoding& encoding);

}  // namespace tradutor
