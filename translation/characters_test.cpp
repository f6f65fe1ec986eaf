#include "translation/characters.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tradutor
