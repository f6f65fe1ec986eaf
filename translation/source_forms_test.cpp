#include "translation/source_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/sample_subtitles.h"
#include "translation/repair.h"
#include "translation/text_blocks.h"

namespace tradutor {
namespace {

// What the program makes of one block's translation: the source's forms put
// back, then the punctuation repair.
std::string output_of(std::string_view source, std::string translation) {
  restore_source_forms(source, translation);
  return repair_punctuation(translation);
}

TEST(SourceFormsTest, PutsBackEveryDisturbedTimeLineAndTagOfABlock) {
  const std::string source =
      "1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i>\n\n"
      "2\n00:00:03,000 --> 00:00:04,000\n<b>Bold</b> and <u>under</u>\n\n"
      "3\n00:00:05,000 --> 00:00:06,000\n<font color=\"#ffff00\">Yellow</font>\n\n"
      "4\n00:00:07,000 --> 00:00:08,000\nNote: today\n\n"
      "5\n00:00:09,000 --> 00:00:10,000\n<I>Loud</I>\n\n"
      "6\n00:00:11,000 --> 00:00:12,000\n-> arrow\n\n"
      "7\n00:00:13,000 --> 00:00:14,000\nAt 10:30 - > there\n\n"
      "8\n00:00:15,000 --> 00:00:16,000\n12345678\n\n"
      "9\n00:00:17,000 --> 00:00:18,000\n\n"
      "10\n00:00:19,000 --> 00:00:20,000\n\n"
      "11\n00:00:21,000 --> 00:00:22,000\n";
  const std::string translation =
      "1\n00:00:01, 000 --> 00:00:02, 000\n< i>Olá</ i>\n\n"
      "2\n00:00:03,000 - > 00:00:04,000\n<b >Negrito</ b> e < u>sob</u >\n\n"
      "3\n00:00:05,000 \u2192 00:00:06,000\n< font color=\"#ffff00\">Amarelo</ font>\n\n"
      "4\n00 : 00 : 07,000 -> 00 : 00 : 08,000\nNota: hoje\n\n"
      "5\n00:00:09.000 --> 00:00:10.000\n< I>Alto</ I>\n\n"
      "6\n00: 00: 11,000 -> 00: 00: 12,000\n-> seta\n\n"
      "7\n00:00:13,000 \u27F6 00:00:14,000\nÀs 10:30 - > ali\n\n"
      "8\n00:00:15,000 \u2014> 00:00:16,000\n12345678\n\n"
      "9\n00:00:17,000 => 00:00:18,000\n\n"
      "10\n00:00:19:000 --> 00:00:20:000\n\n"
      "11\n00:00:21,000 --> 00:00:22,000\n";
  EXPECT_EQ(output_of(source, translation),
            "1\n00:00:01,000 --> 00:00:02,000\n<i>Olá</i>\n\n"
            "2\n00:00:03,000 --> 00:00:04,000\n<b>Negrito</b> e <u>sob</u>\n\n"
            "3\n00:00:05,000 --> 00:00:06,000\n<font color=\"#ffff00\">Amarelo</font>\n\n"
            "4\n00:00:07,000 --> 00:00:08,000\nNota: hoje\n\n"
            "5\n00:00:09,000 --> 00:00:10,000\n<I>Alto</I>\n\n"
            // A dialogue line with an arrow gets the fixed replacements, as before.
            "6\n00:00:11,000 --> 00:00:12,000\n--> seta\n\n"
            "7\n00:00:13,000 --> 00:00:14,000\nÀs 10:30 - > ali\n\n"
            "8\n00:00:15,000 --> 00:00:16,000\n12345678\n\n"
            "9\n00:00:17,000 --> 00:00:18,000\n\n"
            "10\n00:00:19,000 --> 00:00:20,000\n\n"
            "11\n00:00:21,000 --> 00:00:22,000\n");
}

TEST(SourceFormsTest, TheSourcesOwnTimeLineIsRepairedAsBefore) {
  // A shortened arrow in the source still comes out as "-->"; an intact time
  // line with other separators or coordinates, byte for byte.
  EXPECT_EQ(
      output_of("1\n00:00:01,000 -> 00:00:04,000\n", "1\n00 : 00 : 01, 000 - > 00:00:04,000\n"),
      "1\n00:00:01,000 --> 00:00:04,000\n");
  EXPECT_EQ(output_of("0:00:01.5 --> 0:00:04.25  X1:10 X2:20 Y1:30 Y2:40\nHi",
                      "0: 00: 01.5 -> 0: 00: 04.25 X1: 10 X2: 20 Y1: 30 Y2: 40\nOi"),
            "0:00:01.5 --> 0:00:04.25  X1:10 X2:20 Y1:30 Y2:40\nOi");
}

TEST(SourceFormsTest, WhenTheCountsDifferTimeLinesGetOnlyTheFixedReplacements) {
  struct Case {
    const char* name;
    const char* source;
    const char* translation;
  };
  const Case cases[] = {
      {"two cues merged into one line",
       "1\n00:00:01,000 --> 00:00:02,000\nHi\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n",
       "1\n00: 00: 01, 000 -> 00: 00: 02,000\nOi\n\n2 00:00:03,000 --> 00:00:04,000 Tchau\n"},
      {"a time line dropped",
       "1\n00:00:01,000 --> 00:00:02,000\nHi\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n",
       "1\n00:00:01, 000 - > 00:00:02,000\nOi\n\n2\nTchau\n"},
      {"a dialogue line the service made a time line of",
       "1\n00:00:01,000 --> 00:00:02,000\nfrom 00:00:01,000 to 00:00:02,000\n",
       "1\n00:00:01, 000 -> 00:00:02,000\n00:00:01,000 -> 00:00:02,000\n"},
      {"a source whose time line a player would not read",
       "1\n00:00:01,000 - > 00:00:02,000\nHi\n\n2\n00:00:03,000 --> 00:00:04,000\n",
       "1\n00:00:01,000 - > 00:00:02,000\nOi\n\n2\n00:00:03, 000 -> 00:00:04,000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(output_of(c.source, c.translation), repair_punctuation(c.translation));
  }
  // For instance, the first case's first time line keeps its spaced comma.
  EXPECT_EQ(output_of(cases[0].source, cases[0].translation),
            "1\n00:00:01, 000 --> 00:00:02,000\nOi\n\n2 00:00:03,000 --> 00:00:04,000 Tchau\n");
}

TEST(SourceFormsTest, LeavesDialogueThatLooksABitLikeATimeLine) {
  const std::string source =
      "1\n00:00:01,000 --> 00:00:02,000\nNote: today\nAt 10:30 - > there\n12345678\n"
      "10:30:00 -> 11:00:00\n1, 2, 3 -> 4\n";
  const std::string translation =
      "1\n00:00:01, 000 -> 00:00:02,000\nNota: hoje\nÀs 10:30 - > ali\n12345678\n"
      "10:30:00 -> 11:00:00\n1, 2, 3 -> 4\n";
  EXPECT_EQ(output_of(source, translation),
            "1\n00:00:01,000 --> 00:00:02,000\nNota: hoje\nÀs 10:30 - > ali\n12345678\n"
            "10:30:00 --> 11:00:00\n1, 2, 3 --> 4\n");
}

TEST(SourceFormsTest, AnUndisturbedTranslationIsLeftAsItIs) {
  // The identity translation of every block of varied subtitles: nothing to
  // put back, also where a block starts or ends inside a cue or a line.
  for (const bool very_long_lines : {false, true}) {
    const std::string text = test::sample_subtitle(
        {.cues = 400, .seed = 5, .very_long_line_every = very_long_lines ? 30 : 0});
    std::size_t blocks = 0;
    for (const Block& block : cut_into_blocks(text)) {
      std::string translation(block.text);
      restore_source_forms(block.text, translation);
      ASSERT_EQ(translation, block.text);
      ++blocks;
    }
    EXPECT_GT(blocks, 3u);
  }
  const std::string odd =
      "< i>x</i> <i>y</ i>\n00:00:01,000 - > 00:00:02,000\n<font  color=\"a\">z</font>\n";
  std::string translation = odd;
  restore_source_forms(odd, translation);
  EXPECT_EQ(translation, odd);
}

}  // namespace
}  // namespace tradutor
