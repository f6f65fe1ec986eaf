#include "google/white_space_edges.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tradutor {
namespace {

struct EdgesCase {
  std::string name;
  std::string text;
  std::string leading;
  std::string inner;
  std::string trailing;
};

void PrintTo(const EdgesCase& c, std::ostream* out) { *out << c.name; }

class WhiteSpaceEdgesTest : public ::testing::TestWithParam<EdgesCase> {};

TEST_P(WhiteSpaceEdgesTest, SplitsTheEdgesOff) {
  const EdgesCase& c = GetParam();
  const WhiteSpaceEdges edges = split_white_space_edges(c.text);
  EXPECT_EQ(edges.leading, c.leading);
  EXPECT_EQ(edges.inner, c.inner);
  EXPECT_EQ(edges.trailing, c.trailing);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WhiteSpaceEdgesTest,
    ::testing::Values(EdgesCase{"Empty", "", "", "", ""},
                      EdgesCase{"NoWhiteSpace", "olá", "", "olá", ""},
                      EdgesCase{"BothEdges", " \n\tolá mundo\r\n\n", " \n\t", "olá mundo",
                                "\r\n\n"},
                      EdgesCase{"InnerWhiteSpaceKept", "a  b\n\nc", "", "a  b\n\nc", ""},
                      // Only white space: all of it is the leading edge.
                      EdgesCase{"OnlyWhiteSpace", " \n\n ", " \n\n ", "", ""},
                      // No-break, ideographic and line separator spaces.
                      EdgesCase{"WideSpaces", "\u00a0\u3000é\u2028", "\u00a0\u3000", "é", "\u2028"},
                      // Not white space: the byte-order mark and a zero-width space.
                      EdgesCase{"NotWhiteSpace", "\ufeffolá\u200b", "", "\ufeffolá\u200b", ""},
                      EdgesCase{"ControlsAndNextLine", "\v\f🎬\u0085", "\v\f", "🎬", "\u0085"}),
    [](const auto& row) { return row.param.name; });

TEST(NothingToTranslateTest, OnlyWhiteSpaceAndByteOrderMarks) {
  const std::string nothing[] = {"",       " \n\t",          "\u00a0\u3000\u2028",
                                 "\ufeff", "\ufeff\r\n\r\n", " \ufeff\n\ufeff\ufeff "};
  for (const std::string& text : nothing) EXPECT_TRUE(holds_nothing_to_translate(text)) << text;
  // A character of any other kind is something, invisible ones too.
  const std::string something[] = {"\ufeff1\n",    "\ufeff\n\nOi\n", " a ",         "\u200b",
                                   "\ufeff\u200b", "\ufeff\u2060",   "\ufeff\u00ad"};
  for (const std::string& text : something) EXPECT_FALSE(holds_nothing_to_translate(text)) << text;
}

}  // namespace
}  // namespace tradutor
