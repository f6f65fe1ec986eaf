#include "translation/strict_decoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <memory>

#include "translation/interfaces.h"

namespace tradutor {
namespace {

struct CloseConverter {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// A converter that stops at the first byte sequence (or character) it cannot
// convert, instead of putting a substitute in its place.
Converter open_strict(std::string_view converter_name, std::string_view encoding_name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(std::string(converter_name).c_str(), &status));
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  if (U_FAILURE(status)) {
    // Only a build whose data lacks the converter gets here.
    throw Failure("o programa não tem como ler a codificação " + std::string(encoding_name));
  }
  return converter;
}

// Whether `unit` is a control character that no text file holds.
constexpr bool is_stray_control(char16_t unit) {
  if (unit < 0x20) return unit != '\t' && unit != '\n' && unit != '\f' && unit != '\r';
  return unit >= 0x7F && unit <= 0x9F;
}

// The controls U+0080 to U+009F: what ICU decodes the bytes that a Windows
// code page leaves unused into (and the ISO-8859 pages' bytes 0x80 to 0x9F).
// They are bytes the encoding has no character for.
constexpr bool is_c1_control(char16_t unit) { return unit >= 0x80 && unit <= 0x9F; }

// The number of the line that `text` (UTF-8, as decoded so far) ends on:
// one more than its line ends, a CR LF pair counting once.
std::size_t line_at_end(std::string_view text) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
  }
  return line;
}

// Where UTF-8 is made before it is appended to the text.
using Utf8Buffer = std::array<char, 32 * 1024>;

// Appends `units` (UTF-16) to `text` as UTF-8, through `bytes`. `last`: no
// more units follow, so a high surrogate left waiting for its pair is an error.
void append_utf8(UConverter* encoder, std::u16string_view units, bool last, Utf8Buffer& bytes,
                 std::string& text, std::string_view encoding_name) {
  const UChar* source = units.data();
  const UChar* const source_end = units.data() + units.size();
  for (;;) {
    char* target = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(encoder, &target, bytes.data() + bytes.size(), &source, source_end, nullptr,
                     static_cast<UBool>(last), &status);
    text.append(bytes.data(), static_cast<std::size_t>(target - bytes.data()));
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) throw Failure(undecodable_reason(encoding_name, line_at_end(text)));
    return;
  }
}

}  // namespace

std::string undecodable_reason(std::string_view encoding_name, std::size_t line) {
  return "o arquivo não pôde ser lido como " + std::string(encoding_name) + ": a linha " +
         std::to_string(line) + " tem bytes que essa codificação não admite";
}

std::string decode_strictly(std::string_view bytes, const Encoding& encoding) {
  const Converter decoder = open_strict(encoding.converter, encoding.name);
  const Converter encoder = open_strict("UTF-8", encoding.name);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  const char* source = bytes.data();
  const char* const source_end = bytes.data() + bytes.size();
  // The bytes are decoded a piece at a time into UTF-16, which is checked
  // and appended as UTF-8; both converters keep what a piece cuts in two.
  std::array<UChar, 16 * 1024> units{};
  Utf8Buffer bytes_made{};
  for (;;) {
    UChar* units_end = units.data();
    UErrorCode status = U_ZERO_ERROR;
    // All the bytes are given at once, so each call is told they end there.
    ucnv_toUnicode(decoder.get(), &units_end, units.data() + units.size(), &source, source_end,
                   nullptr, /*flush=*/true, &status);
    const bool more = status == U_BUFFER_OVERFLOW_ERROR;
    const std::u16string_view piece(units.data(),
                                    static_cast<std::size_t>(units_end - units.data()));
    const auto stray = std::find_if(piece.begin(), piece.end(), is_stray_control);
    if (stray != piece.end()) {
      if (!is_c1_control(*stray)) throw Failure(std::string(kNotSubtitleText));
      append_utf8(encoder.get(), piece.substr(0, static_cast<std::size_t>(stray - piece.begin())),
                  true, bytes_made, text, encoding.name);
      throw Failure(undecodable_reason(encoding.name, line_at_end(text)));
    }
    append_utf8(encoder.get(), piece, !more, bytes_made, text, encoding.name);
    if (more) continue;
    if (U_FAILURE(status)) throw Failure(undecodable_reason(encoding.name, line_at_end(text)));
    return text;
  }
}

}  // namespace tradutor
