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

TEST(RepairPunctuationTest, AgreesWithTheThreeReplacementsOnEveryShortLine) {
  // Every line of up to 7 characters over the characters the replacements
  // look at: what repair_punctuation makes of it, alone and between other
  // lines, is what the three replacements make of it.
  const std::string alphabet = "->: a";
  const auto replaced = replace_all;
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
