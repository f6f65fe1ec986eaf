#include "translation/repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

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

TEST(RepairPunctuationTest, TheThreeReplacementsComeInTheirOrderOncePerLine) {
  struct Case {
    const char* translated;
    const char* repaired;
  };
  const Case cases[] = {
      // "-->" becomes "--->" first and "-->" again last.
      {"-->", "-->"},
      {"->", "-->"},
      {"->->", "-->-->"},
      // "--->" becomes "---->", of which the last replacement takes "--->".
      {"00:01 ---> 00:02", "00:01 ---> 00:02"},
      // Each replacement runs once, left to right: of two spaces one goes.
      {"00:  01 -> 00:02", "00: 01 --> 00:02"},
      {"00: : 01 -> 00:02", "00::01 --> 00:02"},
      // A colon's space goes anywhere on a time line, dialogue included.
      {"Ele disse: oi -> tchau", "Ele disse:oi --> tchau"},
      // A line break is no part of a line: no "->" across it.
      {"00:01 -\n> 00:02", "00:01 -\n> 00:02"},
      {"->\n: x", "-->\n: x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repair_punctuation(c.translated), c.repaired) << c.translated;
  }
}

TEST(RepairPunctuationTest, EachLineIsRepairedAsIfItStoodAlone) {
  // Every text of up to 7 characters over the characters the replacements
  // look at and the line feed: its repair is the repair of each of its
  // lines, joined by the same line feeds; and a line without "->" is left
  // as it is.
  const std::string alphabet = "->: a\n";
  std::string text;
  const std::function<void()> each = [&] {
    std::string joined;
    std::size_t begin = 0;
    while (true) {
      const std::size_t end = std::min(text.find('\n', begin), text.size());
      const std::string line = text.substr(begin, end - begin);
      const std::string repaired = repair_punctuation(line);
      if (line.find("->") == std::string::npos) {
        ASSERT_EQ(repaired, line) << "line \"" << line << "\"";
      }
      joined += repaired;
      if (end == text.size()) break;
      joined += '\n';
      begin = end + 1;
    }
    ASSERT_EQ(repair_punctuation(text), joined) << "text \"" << text << "\"";
    if (text.size() == 7) return;
    for (const char c : alphabet) {
      text.push_back(c);
      each();
      text.pop_back();
      if (HasFatalFailure()) return;
    }
  };
  each();
}

}  // namespace
}  // namespace tradutor
