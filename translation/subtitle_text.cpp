#include "translation/subtitle_text.h"

#include <unicode/ucnv.h>
#include <utf8.h>

#include <algorithm>
#include <cstdint>

#include "translation/encoding_detection.h"
#include "translation/encodings.h"
#include "translation/strict_decoding.h"

namespace tradutor {
namespace {

// The encoding a byte-order mark at the start of `bytes` says; nullptr when
// there is none. (UTF-8's mark leads here only when the bytes after it are
// not UTF-8: they are then read as UTF-8 and fail.)
const Encoding* marked_encoding(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t mark_length = 0;
  const char* name = ucnv_detectUnicodeSignature(
      bytes.data(), static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), 4)), &mark_length,
      &status);
  if (U_FAILURE(status) || name == nullptr) return nullptr;
  // Other marks (SCSU, BOCU-1, UTF-7, UTF-EBCDIC) name no encoding a
  // subtitle is written in.
  const Encoding* encoding = encoding_for_answer(name);
  return encoding != nullptr && std::string_view(name).starts_with("UTF-") ? encoding : nullptr;
}

}  // namespace

SourceText read_source_text(std::string bytes) {
  // No text holds a NUL byte, and a UTF-16 or UTF-32 file without its mark
  // whose letters are all ASCII is valid UTF-8 with NUL bytes between them:
  // such bytes are left to the detector.
  if (bytes.find('\0') == std::string::npos && utf8::is_valid(bytes.begin(), bytes.end())) {
    return {with_line_feeds(std::move(bytes)), {}};
  }
  const Encoding* marked = marked_encoding(bytes);
  const Encoding& encoding = marked != nullptr ? *marked : detect_encoding(bytes);
  std::string text = decode_strictly(bytes, encoding);
  std::string().swap(bytes);  // No longer needed: freed before the text is rewritten.
  return {with_line_feeds(std::move(text)), encoding.name};
}

std::string with_line_feeds(std::string text) {
  // Each CR becomes a line feed and swallows a line feed right after it. The
  // text only shrinks, so it is rewritten in place.
  std::size_t out = 0;
  for (std::size_t in = 0; in < text.size(); ++in) {
    if (text[in] != '\r') {
      text[out++] = text[in];
      continue;
    }
    text[out++] = '\n';
    if (in + 1 < text.size() && text[in + 1] == '\n') ++in;
  }
  text.resize(out);
  return text;
}

std::string with_line_ends(std::string text, std::string_view line_end) {
  if (line_end == "\n") return text;
  const auto line_feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::string out;
  out.reserve(text.size() + line_feeds * (line_end.size() - 1));
  for (const char c : text) {
    if (c == '\n') {
      out.append(line_end);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace tradutor
