#include "translation/characters.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tradutor {
namespace {

TEST(CharactersTest, ClassesHoldOnlyTheirAsciiBytes) {
  // Every byte: the classes hold exactly these, and lower-casing moves only
  // the 26 capitals (never a byte of an accented letter such as "É").
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(is_blank(c), c == ' ' || c == '\t') << b;
    EXPECT_EQ(is_digit(c), std::string("0123456789").find(c) != std::string::npos) << b;
    const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::size_t capital = capitals.find(c);
    EXPECT_EQ(to_lower_ascii(c),
              capital == std::string::npos ? c : "abcdefghijklmnopqrstuvwxyz"[capital])
        << b;
  }
}

TEST(CharactersTest, LowerCaseTextAndPrefixesTouchOnlyAsciiCapitals) {
  EXPECT_EQ(lower_ascii("Proxy-Authorization: ÉCOLE Ç"), "proxy-authorization: École Ç");
  EXPECT_EQ(lower_ascii(""), "");
  struct Case {
    std::string_view text;
    std::string_view prefix;
    bool starts;
  };
  for (const Case& c : {Case{"Proxy-Authorization: Basic", "proxy-authorization:", true},
                        Case{"FONT color", "font", true}, Case{"fon", "font", false},
                        Case{"ÉCOLE", "école", false},  // no letter beyond ASCII is lowered
                        Case{".SRT", ".srt", true}, Case{".SRTX", ".srt", true},
                        Case{".sr", ".srt", false}, Case{"anything", "", true}}) {
    EXPECT_EQ(starts_with_lower_ascii(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
  }
}

}  // namespace
}  // namespace tradutor
