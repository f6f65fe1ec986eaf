// Fuzz target for the reader of sources. For any bytes:
// - valid UTF-8 (judged apart from the program, by the C library's iconv) is
//   taken as it is, with every CR LF and lone CR turned into one line feed and
//   nothing else changed, and no encoding named;
// - other bytes are either refused with one of the Portuguese reasons, or
//   read as an encoding of the program's table into valid UTF-8 (iconv again)
//   with no CR left and no control character that no text holds;
// - and a text, once read, written with CR LF line ends reads back as it was.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "translation/encoding_detection.h"
#include "translation/encodings.h"
#include "translation/interfaces.h"
#include "translation/strict_decoding.h"
#include "translation/subtitle_text.h"

namespace {

// The code points of `bytes` when they are valid UTF-8; false when not.
bool iconv_decodes_utf8(std::string_view bytes, std::vector<std::uint32_t>* code_points) {
  static const iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
  // iconv's own failure value is the integer -1 made a pointer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  FUZZ_CHECK(decoder != reinterpret_cast<iconv_t>(-1));
  iconv(decoder, nullptr, nullptr, nullptr, nullptr);
  std::string input(bytes);
  char* in = input.data();
  std::size_t in_left = input.size();
  while (in_left > 0) {
    char out[4096];
    char* out_at = out;
    std::size_t out_left = sizeof out;
    const bool failed =
        iconv(decoder, &in, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1);
    if (failed && errno != E2BIG) return false;
    for (const char* at = out; code_points != nullptr && at < out_at; at += 4) {
      std::uint32_t code_point = 0;
      for (int i = 3; i >= 0; --i) {
        code_point = (code_point << 8) | static_cast<unsigned char>(at[i]);
      }
      code_points->push_back(code_point);
    }
  }
  return true;
}

std::string normalised(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      text.push_back(bytes[i]);
    } else {
      text.push_back('\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
  }
  return text;
}

bool is_known_name(std::string_view name) {
  const auto encodings = tradutor::known_encodings();
  return std::any_of(encodings.begin(), encodings.end(),
                     [&](const tradutor::Encoding& encoding) { return encoding.name == name; });
}

// Whether `reason` is one that a read may fail with.
bool is_a_reading_reason(std::string_view reason) {
  if (reason == tradutor::kNotSubtitleText || reason == tradutor::kUnknownEncoding) return true;
  constexpr std::string_view kLead = "o arquivo não pôde ser lido como ";
  if (!reason.starts_with(kLead)) return false;
  const std::size_t colon = reason.find(": a linha ", kLead.size());
  return colon != std::string_view::npos &&
         is_known_name(reason.substr(kLead.size(), colon - kLead.size())) &&
         reason.ends_with(" tem bytes que essa codificação não admite");
}

bool is_stray_control(std::uint32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool valid = iconv_decodes_utf8(bytes, nullptr);
  tradutor::SourceText read;
  try {
    read = tradutor::read_source_text(std::string(bytes));
  } catch (const tradutor::Failure& failure) {
    FUZZ_CHECK(!valid);
    FUZZ_CHECK(is_a_reading_reason(failure.what()));
    return 0;
  }
  if (valid) {
    FUZZ_CHECK(read.encoding.empty());
    FUZZ_CHECK(read.text == normalised(bytes));
  } else {
    FUZZ_CHECK(!read.encoding.empty() && read.encoding != "UTF-8" && is_known_name(read.encoding));
    std::vector<std::uint32_t> code_points;
    FUZZ_CHECK(iconv_decodes_utf8(read.text, &code_points));
    FUZZ_CHECK(std::none_of(code_points.begin(), code_points.end(), is_stray_control));
  }
  FUZZ_CHECK(read.text.find('\r') == std::string::npos);
  const tradutor::SourceText again =
      tradutor::read_source_text(tradutor::with_line_ends(read.text, "\r\n"));
  FUZZ_CHECK(again.text == read.text && again.encoding.empty());
  return 0;
}
