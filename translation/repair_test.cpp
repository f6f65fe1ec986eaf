#include "translation/repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "translation/replace_all.h"

namespace tradutor {
namespace {

TEST(RepairPunctuationTest, RepairsTimeLinesAndLeavesOtherLinesAlone) {
  struct Case {
    const char* translated;
    const char* repaired;
  };
  const Case cases[] = {
      {"00:00:01,000 -> 00:00:04,000", "00:00:01,000 --> 00:00:04,000"},
      {"00: 00: 01,000 --> 00: 00: 04,000", "00:00:01,000 --> 00:00:04,000"},
      {"00:00:01,000 --> 00:00:04,000", "00:00:01,000 --> 00:00:04,000"},
      {"Nota: hoje", "Nota: hoje"},
      {"1\n00:00:01,000 -> 00:00:02,000\nEle disse: oi\n\n",
       "1\n00:00:01,000 --> 00:00:02,000\nEle disse: oi\n\n"},
      {"sem fim de linha: ok\n00: 01 -> 00: 02", "sem fim de linha: ok\n00:01 --> 00:02"},
      {"", ""},
      {"\n\n", "\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repair_punctuation(c.translated), c.repaired) << c.translated;
  }
}

TEST(PunctuationRepairTest, PiecesGiveTheSameRepairAsTheWholeText) {
  // A line may arrive in several pieces (a time line split by the cut of an
  // over-long line, a repair pattern split across two pieces); each line is
  // repaired whole, whatever the split.
  const std::string texts[] = {
      "1\n00: 00: 01,000 -> 00: 00: 04,000\nNota: hoje\n\n2\n00:00:05,000 --> 00:00:06,000\n",
      "Nota: isto -> aquilo: fim\nsem seta: nada\n---> : ->",
      "a: b\n\n\n-\n>\n: ->",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string whole = repair_punctuation(text);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      for (std::size_t j = i; j <= text.size(); ++j) {
        PunctuationRepair repair;
        repair.append(std::string_view(text).substr(0, i));
        repair.append(std::string_view(text).substr(i, j - i));
        repair.append(std::string_view(text).substr(j));
        ASSERT_EQ(std::move(repair).finish(), whole) << "split at " << i << " and " << j;
      }
    }
    PunctuationRepair by_character;
    for (const char c : text) by_character.append(std::string_view(&c, 1));
    EXPECT_EQ(std::move(by_character).finish(), whole);
  }
  EXPECT_EQ(repair_punctuation(texts[1]), "Nota:isto --> aquilo:fim\nsem seta: nada\n---> :-->");
}

TEST(RepairPunctuationTest, AgreesWithTheThreeReplacementsOnEveryShortLine) {
  // Every line of up to 7 characters over the characters the replacements
  // look at: what repair_punctuation makes of it (with its shortcut for lines
  // the replacements leave alone) is what the three replacements make of it.
  const std::string alphabet = "->: a";
  const auto replaced = [](std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    append_replaced(out, text, from, to);
    return out;
  };
  std::string line;
  std::size_t lines = 0;
  const std::function<void()> each = [&] {
    const std::string expected =
        line.find("->") == std::string::npos
            ? line
            : replaced(replaced(replaced(line, "->", "-->"), ": ", ":"), "--->", "-->");
    ASSERT_EQ(repair_punctuation(line), expected) << "line \"" << line << "\"";
    ASSERT_EQ(repair_punctuation("x\n" + line + "\ny"), "x\n" + expected + "\ny");
    ++lines;
    if (line.size() == 7) return;
    for (const char c : alphabet) {
      line.push_back(c);
      each();
      line.pop_back();
      if (HasFatalFailure()) return;
    }
  };
  each();
  EXPECT_EQ(lines, 97656u);  // 1 + 5 + ... + 5^7
}

}  // namespace
}  // namespace tradutor
