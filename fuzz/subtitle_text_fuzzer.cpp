// Fuzz target for the strict reader. For any bytes: they are accepted exactly
// when they are valid UTF-8 (judged apart from the program, by the C
// library's iconv); what is accepted has every CR LF and lone CR turned into
// one line feed and nothing else changed; what is refused is refused with the
// Portuguese reason. And text written with CR LF line ends reads back as it
// was.
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "translation/failure.h"
#include "translation/subtitle_text.h"

namespace {

bool iconv_says_utf8(std::string_view bytes) {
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
    if (iconv(decoder, &in, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) &&
        errno != E2BIG) {
      return false;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool valid = iconv_says_utf8(bytes);
  std::string text;
  try {
    text = tradutor::read_utf8_text(std::string(bytes));
  } catch (const tradutor::Failure& failure) {
    FUZZ_CHECK(!valid);
    FUZZ_CHECK(std::string_view(failure.what()) == "o arquivo não está codificado em UTF-8");
    return 0;
  }
  FUZZ_CHECK(valid);
  FUZZ_CHECK(text.find('\r') == std::string::npos);
  FUZZ_CHECK(text == normalised(bytes));
  FUZZ_CHECK(tradutor::read_utf8_text(tradutor::with_line_ends(text, "\r\n")) == text);
  return 0;
}
