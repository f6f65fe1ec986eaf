#include "translation/text_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/sample_subtitles.h"
#include "testing/text_helpers.h"

namespace tradutor {
namespace {

using test::code_points;
using test::repeat;

// What must hold of every cut, whatever the text.
void expect_sound_blocks(std::string_view text, const std::vector<Block>& bloques,
                         std::size_t max = kBlockSize) {
  ASSERT_FALSE(bloques.empty());
  std::string rebuilt;
  for (std::size_t i = 0; i < bloques.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i));
    const Block& b = bloques[i];
    EXPECT_TRUE(utf8::is_valid(b.text.begin(), b.text.end()));
    EXPECT_LE(code_points(b.text), max);
    if (bloques.size() > 1) {
      EXPECT_FALSE(b.text.empty());
    }
    const bool line_feeds = b.separator.find_first_not_of('\n') == std::string_view::npos;
    const bool blanks = b.separator.find_first_not_of(" \t") == std::string_view::npos;
    EXPECT_TRUE(line_feeds || blanks) << "separator " << b.separator;
    if (i + 1 < bloques.size() && b.separator.empty()) {
      // A cut by count takes the whole window.
      EXPECT_EQ(code_points(b.text), max);
    }
    rebuilt.append(b.text).append(b.separator);
  }
  EXPECT_EQ(rebuilt, text);
}

TEST(CutIntoBlocksTest, ATextUpToTheLimitIsOneBlock) {
  const std::string texts[] = {
      "",
      "1\n00:00:01,000 --> 00:00:02,000\nOi\n\n",
      std::string(5000, 'a'),
      repeat("ã", 5000),  // 5000 code points, 10000 bytes
      repeat("linha\n", 833) + "ab",
  };
  for (const std::string& text : texts) {
    const auto bloques = cut_into_blocks(text);
    ASSERT_EQ(bloques.size(), 1u) << code_points(text);
    EXPECT_EQ(bloques[0].text, text);
    EXPECT_TRUE(bloques[0].separator.empty());
  }
}

TEST(CutIntoBlocksTest, OneCharacterOverTheLimitCutsAtALineBreak) {
  const std::string text = repeat("linha\n", 833) + "abc";  // 5001 code points
  const auto bloques = cut_into_blocks(text);
  expect_sound_blocks(text, bloques);
  ASSERT_EQ(bloques.size(), 2u);
  EXPECT_EQ(bloques[0].separator, "\n");
  EXPECT_EQ(bloques[1].text, "abc");
}

TEST(CutIntoBlocksTest, ARealShapedSubtitleIsCutBetweenCues) {
  const std::string text = test::sample_subtitle({.cues = 800});
  const auto bloques = cut_into_blocks(text);
  expect_sound_blocks(text, bloques);
  ASSERT_GT(bloques.size(), 3u);
  for (std::size_t i = 0; i + 1 < bloques.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bloques[i].separator, "\n\n");
    // The next block starts with a cue number and its time line.
    const std::string_view next = bloques[i + 1].text;
    const std::size_t number_end = next.find('\n');
    const int number = std::stoi(std::string(next.substr(0, number_end)));
    EXPECT_EQ(next.substr(number_end + 1, 29), test::sample_time_line(number));
    // Blank lines are close together, so no block is much shorter than the limit.
    EXPECT_GT(code_points(bloques[i].text), kBlockSize - 400);
  }
}

TEST(CutIntoBlocksTest, PrefersABlankLineInTheWindowsSecondHalf) {
  struct Case {
    const char* name;
    std::string text;
    std::string first_block;
    std::string separator;
  };
  const std::string head(3000, 'a');
  const std::string early(1000, 'a');
  const Case cases[] = {
      {"blank line in the second half wins over a later line break",
       head + "\n\n" + std::string(1500, 'b') + "\n" + std::string(1000, 'c'), head, "\n\n"},
      {"blank line in the first half loses to the last line break",
       early + "\n\n" + std::string(2500, 'b') + "\n" + std::string(2000, 'c'),
       early + "\n\n" + std::string(2500, 'b'), "\n"},
      {"a run of line feeds is one separator", head + "\n\n\n\n" + std::string(3000, 'b'), head,
       "\n\n\n\n"},
      {"a blank line just past the window still ends the block",
       std::string(4999, 'a') + "\n\n" + std::string(10, 'b'), std::string(4999, 'a'), "\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bloques = cut_into_blocks(c.text);
    expect_sound_blocks(c.text, bloques);
    EXPECT_EQ(bloques[0].text, c.first_block);
    EXPECT_EQ(bloques[0].separator, c.separator);
  }
}

TEST(CutIntoBlocksTest, ALineLongerThanTheWindowIsCutAtWhiteSpaceOrByCount) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t first_block_code_points;
    std::string separator;
  };
  const Case cases[] = {
      {"6000 characters of words", repeat("palavra ", 750), 4999, " "},
      {"tabs count as white space", std::string(4000, 'x') + "\t\t" + std::string(2000, 'y'), 4000,
       "\t\t"},
      {"6000 characters without a break", std::string(6000, 'x'), 5000, ""},
      {"6000 accented characters without a break", repeat("ç", 6000), 5000, ""},
      {"a four-byte character at the cut", std::string(4999, 'x') + repeat("😀", 10), 5000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bloques = cut_into_blocks(c.text);
    expect_sound_blocks(c.text, bloques);
    ASSERT_GE(bloques.size(), 2u);
    EXPECT_EQ(code_points(bloques[0].text), c.first_block_code_points);
    EXPECT_EQ(bloques[0].separator, c.separator);
  }
}

TEST(CutIntoBlocksTest, ALineLongerThanABlockStartingInTheWindowFillsTheBlock) {
  // Such a line has to be cut inside anyway; ending the block at the line
  // break before it would cost a request more and leave a tiny block.
  const std::string head =
      "1\n00:00:01,000 --> 00:00:02,000\nOi\n\n2\n00:00:03,000 --> 00:00:04,000\n";
  const std::string words_5000 = repeat("palavra ", 624) + "palavrax";  // no break after it
  struct Case {
    const char* name;
    std::string text;
    std::string first_block;  // empty: only its start and separator are checked
    std::string first_block_starts;
    std::string separator;
    std::size_t blocks;
  };
  const Case cases[] = {
      {"6000 characters of words after a cue's time line", head + repeat("palavra ", 750), "",
       head + "palavra", " ", 2},
      {"without white space the block ends at the line break before it",
       head + std::string(6000, 'x'), head.substr(0, head.size() - 1), "", "\n", 3},
      {"a line of exactly a block's length is kept whole", "abc\n" + words_5000 + "\nfim", "abc",
       "", "\n", 3},
      {"one character more and it is cut inside", "abc\n" + words_5000 + "y\nfim", "",
       "abc\npalavra", " ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bloques = cut_into_blocks(c.text);
    expect_sound_blocks(c.text, bloques);
    ASSERT_EQ(bloques.size(), c.blocks);
    if (!c.first_block.empty()) {
      EXPECT_EQ(bloques[0].text, c.first_block);
    }
    EXPECT_TRUE(bloques[0].text.starts_with(c.first_block_starts));
    EXPECT_EQ(bloques[0].separator, c.separator);
  }
}

TEST(CutIntoBlocksTest, ASubtitleWithLinesLongerThanABlockStillFillsItsBlocks) {
  const std::string text = test::sample_subtitle(
      {.cues = 2000, .seed = 3, .very_long_line_every = 100, .line_end = "\n"});
  const auto bloques = cut_into_blocks(text);
  expect_sound_blocks(text, bloques);
  const std::size_t bound = (code_points(text) + kBlockSize - 1) / kBlockSize;
  EXPECT_LE(bloques.size(), bound + 1);
  for (std::size_t i = 0; i + 1 < bloques.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(code_points(bloques[i].text), kBlockSize - 400);
  }
}

TEST(CutIntoBlocksTest, EdgesOfTheTextStaySound) {
  const std::string texts[] = {
      std::string(7000, '\n'),
      "\n\n\n" + std::string(6000, 'a'),
      std::string(6000, 'a') + std::string(3000, '\n'),
      std::string(5000, 'a') + "\n",
      std::string(5000, ' ') + "a",
      repeat("a\n", 10000),
      repeat("ab ", 4000),
  };
  for (const std::string& text : texts) {
    expect_sound_blocks(text, cut_into_blocks(text));
  }
}

TEST(CutIntoBlocksTest, SmallWindowsKeepTheSameRules) {
  // The same rules at a size where every case is easy to see.
  const std::string text = "um dois\n\ntrês quatro\ncinco seis sete\n\noito";
  for (std::size_t max = 1; max <= 20; ++max) {
    SCOPED_TRACE(max);
    expect_sound_blocks(text, cut_into_blocks(text, max), max);
  }
  const auto bloques = cut_into_blocks(text, 20);
  ASSERT_EQ(bloques.size(), 3u);
  EXPECT_EQ(bloques[0].text, "um dois\n\ntrês quatro");
  EXPECT_EQ(bloques[1].text, "cinco seis sete");
  EXPECT_EQ(bloques[2].text, "oito");
}

}  // namespace
}  // namespace tradutor
