#include "translation/format_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tradutor {
namespace {

std::string restored(std::string_view source, std::string translation) {
  std::vector<TextEdit> edits;
  SourceTags(source).find_spaced_out(translation, edits);
  apply_edits(translation, edits);
  return translation;
}

TEST(FormatTagsTest, KnowsTheSubRipTags) {
  for (const char* tag : {"<i>", "</i>", "<b>", "</b>", "<u>", "</u>", "<I>", "</B>", "<font>",
                          "</font>", "<FONT color=\"red\">", "<font\tface=\"Arial\">", "</Font>"}) {
    EXPECT_TRUE(is_format_tag(tag)) << tag;
  }
  for (const char* text : {"<>", "</>", "<a>", "<i >", "< i>", "<ii>", "<fonts>", "</font x>",
                           "<font", "i>", "<br>", "<s>"}) {
    EXPECT_FALSE(is_format_tag(text)) << text;
  }
}

TEST(FormatTagsTest, PutsBackSpacedOutTagsAsTheSourceWroteThem) {
  struct Case {
    const char* source;
    const char* translation;
    const char* restored;
  };
  const Case cases[] = {
      {"<i>Hi</i>", "< i>Oi</ i>", "<i>Oi</i>"},
      {"<b>Hi</b>", "<b >Oi< /b>", "<b>Oi</b>"},
      {"<u>Hi</u>", "< u >Oi< / u >", "<u>Oi</u>"},
      {"<font color=\"#ffff00\">Hi</font>", "< font color = \"#ffff00\" >Oi</ font>",
       "<font color=\"#ffff00\">Oi</font>"},
      {"<FONT COLOR=\"RED\">Hi</FONT>", "< font color=\"red\">Oi</ font>",
       "<FONT COLOR=\"RED\">Oi</FONT>"},
      // The source's own spelling, letter case first.
      {"<I>a</I> <i>b</i>", "< i>a</ I> < I>b</ i>", "<i>a</I> <I>b</i>"},
      // Mixed with text that is not a tag, which stays as it is.
      {"<i>Hi</i> a < b > c", "< i>Oi</ i> a < b > c < x >", "<i>Oi</i> a < b > c < x >"},
      {"<i>1 < 2</i>", "< i>1 < 2</ i>", "<i>1 < 2</i>"},
      {"<i>a\n</i>", "< i\n>a</ i>", "< i\n>a</i>"},
      // Tags that are not spaced out are not looked at, nor tags the source lacks.
      {"<i>Hi</i>", "<I>Oi</I> < b>", "<I>Oi</I> < b>"},
      {"<font color=\"red\">Hi</font>", "< font color=\"blue\">Oi</font>",
       "< font color=\"blue\">Oi</font>"},
      // A source without tags: nothing is done.
      {"Hi", "< i>Oi</ i>", "< i>Oi</ i>"},
      // What the source itself writes with spaces stays.
      {"<i>Hi</i> < i> x", "< i>Oi</ i> < i> x", "< i>Oi</i> < i> x"},
      {"<font  color=\"red\">a</font> <font color=\"red\">b</font>",
       "<font  color=\"red\">a</font> < font color=\"red\">b</font>",
       "<font  color=\"red\">a</font> <font  color=\"red\">b</font>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restored(c.source, c.translation), c.restored) << c.translation;
  }
}

}  // namespace
}  // namespace tradutor
