#include "translation/subtitle_text.h"

#include <gtest/gtest.h>

#include "testing/text_helpers.h"
#include "translation/failure.h"

namespace tradutor {
namespace {

using namespace std::string_literals;

TEST(ReadUtf8TextTest, NormalisesEveryLineEndToALineFeed) {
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_utf8_text(c.bytes), c.text) << c.bytes;
  }
}

TEST(ReadUtf8TextTest, KeepsAByteOrderMark) {
  EXPECT_EQ(read_utf8_text("\xEF\xBB\xBF"
                           "1\r\n"),
            "\xEF\xBB\xBF"
            "1\n");
}

TEST(ReadUtf8TextTest, RejectsWhatIsNotUtf8) {
  const std::string invalid[] = {
      "Ol\xE1, mundo",  // Latin-1
      "\xFF\xFE"
      "1\0\n\0"s,      // UTF-16 with its byte-order mark
      "\xC3",          // cut short
      "\xC0\xAF",      // overlong
      "\xED\xA0\x80",  // a surrogate
      "ok\n\x80",      // stray continuation byte
  };
  for (const std::string& bytes : invalid) {
    try {
      read_utf8_text(bytes);
      ADD_FAILURE() << "accepted " << bytes;
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "o arquivo não está codificado em UTF-8");
    }
  }
}

TEST(ReadUtf8TextTest, ReadsALongTextLikeAShortOne) {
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
    ASSERT_EQ(read_utf8_text(shifted), normalised(shifted)) << "shift " << shift;
  }
  const std::size_t positions[] = {70 * 1000, 200 * 1000, bytes.size()};
  for (const std::size_t at : positions) {
    std::string broken = bytes.substr(0, at);
    broken.push_back('\xC3');  // a character cut short
    broken.append(bytes, at);
    EXPECT_THROW(read_utf8_text(broken), Failure) << "at " << at;
  }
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
