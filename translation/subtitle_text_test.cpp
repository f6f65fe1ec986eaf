#include "translation/subtitle_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/encoded_samples.h"
#include "testing/text_helpers.h"
#include "translation/interfaces.h"

namespace tradutor {
namespace {

using namespace std::string_literals;

// The reason a read failed with; empty when it did not fail.
std::string refusal(std::string bytes) {
  try {
    read_source_text(std::move(bytes));
  } catch (const Failure& failure) {
    return failure.what();
  }
  return {};
}

TEST(ReadSourceTextTest, Utf8IsTakenAsItIsWithEveryLineEndALineFeed) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"a\nb\n", "a\nb\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\nb\n"},
      {"a\r\r\nb", "a\n\nb"},
      {"\r\n\r\n", "\n\n"},
      {"ç\r\nã", "ç\nã"},
      {"", ""},
      // Its byte-order mark stays the first character.
      {"\xEF\xBB\xBF"
       "1\r\n",
       "\xEF\xBB\xBF"
       "1\n"},
      // Whatever valid UTF-8 holds, controls included.
      {"a\x01b\x7F\n"s, "a\x01b\x7F\n"s},
  };
  for (const Case& c : cases) {
    const SourceText read = read_source_text(c.bytes);
    EXPECT_EQ(read.text, c.text) << c.bytes;
    EXPECT_EQ(read.encoding, "") << c.bytes;
  }
}

TEST(ReadSourceTextTest, ReadsEachSampleAsTheTableSays) {
  for (const test::EncodedSample& sample : test::encoded_samples()) {
    SCOPED_TRACE(sample.file);
    if (sample.read_as.empty()) {
      EXPECT_EQ(refusal(test::sample_bytes(sample)), sample.refusal);
      continue;
    }
    const SourceText read = read_source_text(test::sample_bytes(sample));
    EXPECT_EQ(read.encoding, sample.read_as);
    EXPECT_EQ(read.text, test::text_as_read(sample));
  }
}

TEST(ReadSourceTextTest, AByteOrderMarkSaysTheEncodingAndStays) {
  struct Case {
    std::string bytes;
    std::string encoding;
  };
  // "1\r\nÉ\rx" after each encoding's mark; U+00C9 is no valid UTF-8 byte.
  const Case cases[] = {
      {"\xFF\xFE"
       "1\0\r\0\n\0\xC9\0\r\0x\0"s,
       "UTF-16LE"},
      {"\xFE\xFF"
       "\0001\0\r\0\n\0\xC9\0\r\0x"s,
       "UTF-16BE"},
      {"\xFF\xFE\0\0"
       "1\0\0\0\r\0\0\0\n\0\0\0\xC9\0\0\0\r\0\0\0x\0\0\0"s,
       "UTF-32LE"},
      {"\0\0\xFE\xFF"
       "\0\0\0001\0\0\0\r\0\0\0\n\0\0\0\xC9\0\0\0\r\0\0\0x"s,
       "UTF-32BE"},
  };
  for (const Case& c : cases) {
    const SourceText read = read_source_text(c.bytes);
    EXPECT_EQ(read.encoding, c.encoding);
    EXPECT_EQ(read.text,
              "\xEF\xBB\xBF"
              "1\nÉ\nx");
  }
}

TEST(ReadSourceTextTest, DecodesOtherEncodingsWithTheirLineEndsMadeLineFeeds) {
  const SourceText read = read_source_text("1\r\nS\xE3o Paulo\r\rfim\rde \x93tudo\x94\r\n");
  EXPECT_EQ(read.encoding, "windows-1252");
  EXPECT_EQ(read.text, "1\nSão Paulo\n\nfim\nde “tudo”\n");
}

TEST(ReadSourceTextTest, RefusesWhatIsNoTextOrCannotBeRead) {
  const std::string portuguese =
      "1\n00:00:01,000 --> 00:00:03,000\nVocê não sabe o que é ação.\n\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"UTF-8 with a Latin-1 byte on line 121", test::repeat(portuguese, 30) + "Ol\xE1!\n",
       "o arquivo não pôde ser lido como UTF-8: a linha 121 tem bytes que essa codificação não "
       "admite"},
      {"UTF-8's mark before what is not UTF-8",
       "\xEF\xBB\xBF"
       "1\r\nOl\xE1\r\n",
       "o arquivo não pôde ser lido como UTF-8: a linha 2 tem bytes que essa codificação não "
       "admite"},
      {"UTF-16's mark and a lone surrogate on line 2",
       "\xFF\xFE"
       "1\0\n\0\x00\xD8x\0"s,
       "o arquivo não pôde ser lido como UTF-16LE: a linha 2 tem bytes que essa codificação não "
       "admite"},
      {"UTF-16's mark and a byte left over",
       "\xFF\xFE"
       "1\0\n\0x"s,
       "o arquivo não pôde ser lido como UTF-16LE: a linha 2 tem bytes que essa codificação não "
       "admite"},
      {"UTF-8 with a NUL byte", test::repeat(portuguese, 3) + "fim\0\n"s,
       "o arquivo não parece ser um texto de legendas"},
      {"Latin-1 text with a NUL byte", "S\xE3o Paulo, S\xE3o Jo\xE3o\0 e Bel\xE9m\n"s,
       "o arquivo não parece ser um texto de legendas"},
      {"Latin-1 text with a control character",
       test::repeat("Voc\xEA n\xE3o sabe o que \xE9 a\xE7\xE3o.\n", 5) + "\x02\n",
       "o arquivo não parece ser um texto de legendas"},
      {"three bytes", "Ol\xE1",
       "não foi possível reconhecer a codificação do arquivo; salve-o como UTF-8 (no Bloco de "
       "Notas: Salvar como, Codificação: UTF-8)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.bytes), c.reason) << c.what;
  }
}

TEST(ReadSourceTextTest, ReadsALongTextLikeAShortOne) {
  // Characters, CR LF pairs and invalid bytes come out the same at every
  // offset of a long text as in a short one.
  const auto normalised = [](std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != '\r') {
        text += bytes[i];
      } else {
        text += '\n';
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      }
    }
    return text;
  };
  // 76 bytes, shifted by each of its offsets.
  std::string pattern = test::repeat("ação\r\n", 8);
  pattern.append("\r\r\nçé ");
  std::string bytes;
  while (bytes.size() < 300 * 1000) bytes += pattern;
  for (std::size_t shift = 0; shift < pattern.size(); ++shift) {
    std::string shifted(shift, 'x');
    shifted.append(bytes);
    ASSERT_EQ(read_source_text(shifted).text, normalised(shifted)) << "shift " << shift;
  }
  const std::size_t positions[] = {70 * 1000, 200 * 1000, bytes.size()};
  for (const std::size_t at : positions) {
    std::string broken = bytes.substr(0, at);
    broken.push_back('\xC3');  // a character cut short
    broken.append(bytes, at);
    // Mostly UTF-8: read as such, failing on the line of the broken character.
    const std::string before = normalised(broken.substr(0, at));
    const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    EXPECT_EQ(refusal(broken), "o arquivo não pôde ser lido como UTF-8: a linha " +
                                   std::to_string(line) +
                                   " tem bytes que essa codificação não admite")
        << "at " << at;
  }
}

TEST(WithLineFeedsTest, MakesEveryLineEndALineFeed) {
  EXPECT_EQ(with_line_feeds("a\r\nb\rc\n\r\r\n"), "a\nb\nc\n\n\n");
  EXPECT_EQ(with_line_feeds(""), "");
}

TEST(WithLineEndsTest, WritesEachLineFeedAsTheGivenLineEnd) {
  EXPECT_EQ(with_line_ends("a\nb\n\n", "\r\n"), "a\r\nb\r\n\r\n");
  EXPECT_EQ(with_line_ends("a\nb", "\n"), "a\nb");
  EXPECT_EQ(with_line_ends("", "\r\n"), "");
}

TEST(WithLineEndsTest, TheSystemLineEndIsTheHosts) {
#ifdef _WIN32
  EXPECT_EQ(kSystemLineEnd, "\r\n");
#else
  EXPECT_EQ(kSystemLineEnd, "\n");
#endif
}

}  // namespace
}  // namespace tradutor
