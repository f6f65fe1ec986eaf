#include "translation/strict_decoding.h"

#include <gtest/gtest.h>

#include "testing/text_helpers.h"
#include "translation/encodings.h"
#include "translation/interfaces.h"

namespace tradutor {
namespace {

using namespace std::string_literals;

const Encoding& row(std::string_view detector_answer) {
  const Encoding* found = encoding_for_answer(detector_answer);
  if (found == nullptr) throw std::logic_error("no row " + std::string(detector_answer));
  return *found;
}

// The reason decoding failed with; empty when it did not fail.
std::string failure_of(std::string_view bytes, const Encoding& encoding) {
  try {
    decode_strictly(bytes, encoding);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return {};
}

TEST(DecodeStrictlyTest, DecodesIntoUtf8KeepingLineEndsAndTheMark) {
  struct Case {
    const char* answer;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"windows-1252", "S\xE3o\r\n\x80 5\r\x93ok\x94\t\f", "São\r\n€ 5\r“ok”\t\f"},
      {"ISO-8859-1", "na\xEFve", "naïve"},  // read as windows-1252
      {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2\n", "Привет\n"},
      {"Shift_JIS", "\x93\xfa\x96\x7b", "日本"},
      {"GB18030", "\x94\x39\xbc\x38", "🎂"},  // four bytes, beyond GBK
      // The browsers' EUC-KR is Windows' code page 949, with its extra syllables.
      {"EUC-KR", "\xb0\xa1\x81\x41", "가갂"},
      {"UTF-16LE", "\xFF\xFE\x3D\xD8\x00\xDE\n\0"s, "\xEF\xBB\xBF😀\n"},
      {"UTF-32BE", "\0\0\xFE\xFF\0\x01\xF6\x00"s, "\xEF\xBB\xBF😀"},
      {"UTF-8", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_strictly(c.bytes, row(c.answer)), c.text) << c.answer;
  }
}

TEST(DecodeStrictlyTest, ABytesSequenceTheEncodingCannotDecodeFailsNamingItsLine) {
  struct Case {
    const char* answer;
    std::string bytes;
    std::size_t line;
  };
  const Case cases[] = {
      // 0x81 is no character of windows-1252; nothing is put in its place.
      {"windows-1252", "um\r\ndois\r\n\x81", 3},
      {"ISO-8859-1", "um\rdois\rtr\x81s", 3},
      {"ISO-8859-5", "\xBF\n\x85", 2},       // U+0085, a C1 control
      {"ISO-8859-7", "\xE1\n\xAE", 2},       // a hole in the Greek page
      {"Shift_JIS", "\x93\xfa\n\n\x93", 3},  // cut short at the end
      {"EUC-JP", "a\n\xA4\x20", 2},
      {"UTF-16LE", "1\0\n\0\x00\xDCx\0"s, 2},  // a low surrogate alone
      {"UTF-16BE", "\0a\0\n\0\n\0"s, 3},       // a byte left over
      {"UTF-32LE", "\n\0\0\0\0\0\x11\0"s, 2},  // beyond U+10FFFF
      {"UTF-8", "ok\n\xC0\xAF", 2},            // overlong
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of(c.bytes, row(c.answer)), undecodable_reason(row(c.answer).name, c.line))
        << c.answer;
  }
  EXPECT_EQ(undecodable_reason("Big5", 12),
            "o arquivo não pôde ser lido como Big5: a linha 12 tem bytes que essa codificação "
            "não admite");
}

TEST(DecodeStrictlyTest, AControlCharacterThatNoTextHoldsMeansNoText) {
  struct Case {
    const char* answer;
    std::string bytes;
  };
  const Case cases[] = {
      {"windows-1252", "texto\x01"}, {"windows-1252", "texto\x1B[0m"},
      {"windows-1252", "texto\x7F"}, {"UTF-16LE", "a\0\0\0"s},  // U+0000
      {"UTF-16LE", "a\0\x0B\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of(c.bytes, row(c.answer)), kNotSubtitleText) << c.answer;
  }
}

TEST(DecodeStrictlyTest, ALongTextComesOutWholeAcrossTheDecodersPieces) {
  // Long enough for many of the decoder's pieces, with characters of two and
  // four bytes (and UTF-16 pairs) falling across their ends at every offset.
  const std::string latin = test::repeat("a\xE7\xE3o\r\n", 9000);
  EXPECT_EQ(decode_strictly(latin, row("windows-1252")), test::repeat("ação\r\n", 9000));
  const std::string gb = test::repeat("x\x94\x39\xbc\x38", 9000);
  EXPECT_EQ(decode_strictly(gb, row("GB18030")), test::repeat("x🎂", 9000));
  const std::string utf16 = test::repeat("x\0\x3D\xD8\x00\xDE"s, 9000);
  EXPECT_EQ(decode_strictly(utf16, row("UTF-16LE")), test::repeat("x😀", 9000));
  // A failure far in: its line is counted over every piece before it.
  EXPECT_EQ(failure_of(latin + "\x81", row("windows-1252")),
            undecodable_reason("windows-1252", 9001));
}

}  // namespace
}  // namespace tradutor
