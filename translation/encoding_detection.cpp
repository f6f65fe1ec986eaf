#include "translation/encoding_detection.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "translation/interfaces.h"
#include "translation/strict_decoding.h"

namespace tradutor {
namespace {

// The detector's confidence runs from 0 to 100. Its UTF-16 guesses start at
// 10 for any bytes at all, and its single-byte guesses for text it finds no
// language in stay below 20: an answer needs at least this.
constexpr std::int32_t kLeastConfidence = 20;
// UTF-16 and UTF-32 without a byte-order mark: the detector gives 100 when
// the first characters look like text (a subtitle's digits and line ends
// always do) and less to binary data with NUL bytes in it (20 to 25, and up
// to 80 when there are only a few bytes of it).
constexpr std::int32_t kLeastUnicodeConfidence = 100;

struct CloseDetector {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

}  // namespace

const Encoding& detect_encoding(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, CloseDetector> detector(ucsdet_open(&status));
  // The detector takes at most 2 GiB; more than that is no subtitle anyway.
  const auto length = static_cast<std::int32_t>(
      std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max()));
  ucsdet_setText(detector.get(), bytes.data(), length, &status);
  std::int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  // With no answer at all the detector reports an error.
  if (U_FAILURE(status)) count = 0;

  const bool has_nul = bytes.find('\0') != std::string_view::npos;
  const Encoding* most_likely = nullptr;
  // The answers come most likely first.
  for (std::int32_t i = 0; i < count; ++i) {
    const char* answer = ucsdet_getName(matches[i], &status);
    const std::int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status)) break;
    const Encoding* encoding = encoding_for_answer(answer);
    if (encoding == nullptr) continue;
    if (has_nul) {
      if (is_utf16_or_utf32(*encoding) && confidence >= kLeastUnicodeConfidence) return *encoding;
      continue;
    }
    if (confidence < kLeastConfidence) break;
    // The detector counts UTF-8's sequences rather than a language's letters,
    // and ranks a single-byte guess of the same bytes above it.
    if (encoding == &utf8_encoding()) return *encoding;
    if (most_likely == nullptr) most_likely = encoding;
  }
  if (has_nul) throw Failure(std::string(kNotSubtitleText));
  if (most_likely == nullptr) throw Failure(std::string(kUnknownEncoding));
  return *most_likely;
}

}  // namespace tradutor
