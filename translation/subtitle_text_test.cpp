#include "translation/subtitle_text.h"

#include <gtest/gtest.h>

#include "translation/failure.h"

namespace tradutor {
namespace {

using namespace std::string_literals;

TEST(LerTextoUtf8Test, NormalisesEveryLineEndToALineFeed) {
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
    EXPECT_EQ(leer_texto_utf8(c.bytes), c.text) << c.bytes;
  }
}

TEST(LerTextoUtf8Test, KeepsAByteOrderMark) {
  EXPECT_EQ(leer_texto_utf8("\xEF\xBB\xBF"
                            "1\r\n"),
            "\xEF\xBB\xBF"
            "1\n");
}

TEST(LerTextoUtf8Test, RejectsWhatIsNotUtf8) {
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
      leer_texto_utf8(bytes);
      ADD_FAILURE() << "accepted " << bytes;
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "o arquivo não está codificado em UTF-8");
    }
  }
}

TEST(ConFinesDeLineaTest, WritesEachLineFeedAsTheGivenLineEnd) {
  EXPECT_EQ(con_fines_de_linea("a\nb\n\n", "\r\n"), "a\r\nb\r\n\r\n");
  EXPECT_EQ(con_fines_de_linea("a\nb", "\n"), "a\nb");
  EXPECT_EQ(con_fines_de_linea("", "\r\n"), "");
}

TEST(ConFinesDeLineaTest, TheSystemLineEndIsTheHosts) {
#ifdef _WIN32
  EXPECT_EQ(kFinDeLineaDoSistema, "\r\n");
#else
  EXPECT_EQ(kFinDeLineaDoSistema, "\n");
#endif
}

}  // namespace
}  // namespace tradutor
