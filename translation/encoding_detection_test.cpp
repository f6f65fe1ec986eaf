#include "translation/encoding_detection.h"

#include <gtest/gtest.h>

#include "testing/embedded_files.h"
#include "testing/text_helpers.h"
#include "translation/interfaces.h"
#include "translation/strict_decoding.h"

namespace tradutor {
namespace {

using namespace std::string_literals;

// The name of the encoding detected, or the reason detection failed with.
std::string outcome(std::string_view bytes) {
  try {
    return std::string(detect_encoding(bytes).name);
  } catch (const Failure& failure) {
    return failure.what();
  }
}

std::string utf16le(std::string_view ascii) {
  std::string bytes;
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

const std::string kCue =
    "1\r\n00:00:01,000 --> 00:00:03,000\r\nVocê não sabe o que é ação, meu amigo.\r\n\r\n";

TEST(DetectEncodingTest, NulBytesAreTextOnlyInTheShapeOfUtf16OrUtf32) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string outcome;
  };
  const std::string latin1 = "Voc\xEA n\xE3o sabe o que \xE9 a\xE7\xE3o, meu amigo.\r\n";
  const Case cases[] = {
      {"UTF-16LE without a mark", utf16le("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi"), "UTF-16LE"},
      {"Latin-1 text with NUL bytes at its end", test::repeat(latin1, 20) + "\0\0\0\0"s,
       std::string(kNotSubtitleText)},
      // What the detector takes, with less than its full confidence, for one
      // character of UTF-32.
      {"the start of a gzip file", std::string("\x1F\x8B\x08\0\0\0\0", 7),
       std::string(kNotSubtitleText)},
      // Binary data with as many NUL bytes as UTF-16 text, but no text's shape.
      {"binary numbers", test::repeat("\x01\x00\x02\x00\xFF\xFF\x00\x00\x13\x88"s, 40),
       std::string(kNotSubtitleText)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(c.bytes), c.outcome) << c.what;
  }
}

TEST(DetectEncodingTest, MostlyUtf8IsUtf8) {
  // The single-byte guesses rank these bytes above UTF-8: they would read
  // each accented letter as two.
  EXPECT_EQ(outcome(test::repeat(kCue, 20) + "Ol\xE1\r\n"), "UTF-8");
}

TEST(DetectEncodingTest, AGuessWithTooLittleGroundIsNotTaken) {
  std::string high_bytes;
  for (int i = 0; i < 600; ++i) high_bytes.push_back(static_cast<char>(0x80 + (i * 37) % 128));
  for (const std::string& bytes : {"Ol\xE1"s, high_bytes}) {
    EXPECT_EQ(outcome(bytes), kUnknownEncoding);
  }
}

TEST(DetectEncodingTest, TakesTheMostLikelyAnswerByItsBrowserName) {
  // The detector's answer: ISO-8859-1.
  EXPECT_EQ(outcome(test::repeat("Voc\xEA n\xE3o sabe o que \xE9 a\xE7\xE3o, meu amigo.\r\n", 10)),
            "windows-1252");
  EXPECT_EQ(outcome(test::embedded_file("russo.windows-1251.srt")), "windows-1251");
  EXPECT_EQ(outcome(test::embedded_file("japones.EUC-JP.srt")), "EUC-JP");
}

}  // namespace
}  // namespace tradutor
