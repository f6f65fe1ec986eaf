#include "translation/time_lines.h"

#include <gtest/gtest.h>

namespace tradutor {
namespace {

TEST(TimeLinesTest, TellsTimeLinesFromDisturbedOnesAndFromDialogue) {
  struct Case {
    const char* line;
    bool time_line;   // as a source writes it
    bool looks_like;  // as the service may return it
  };
  const Case cases[] = {
      // Time lines as players read them (the shortened arrow too: the
      // punctuation repair lengthens it).
      {"00:00:01,000 --> 00:00:04,000", true, true},
      {"00:00:01.000 --> 00:00:04.000", true, true},
      {"0:00:01,000 --> 0:00:04,000", true, true},
      {"100:00:01,000 --> 100:00:04,000", true, true},
      {"00:0:1,5 --> 00:00:04,000", true, true},
      {"00:00:01,000 -> 00:00:04,000", true, true},
      {"00:00:01,000 ---> 00:00:04,000", true, true},
      {"00:00:01,000-->00:00:04,000", true, true},
      {"  00:00:01,000\t-->  00:00:04,000 \t", true, true},
      {"00:00:01,000 --> 00:00:04,000 X1:100 X2:600 Y1:50 Y2:80", true, true},
      // What the service makes of them.
      {"00: 00: 01,000 -> 00: 00: 04,000", false, true},
      {"00:00:01, 000 --> 00:00:04, 000", false, true},
      {"00 : 00 : 01,000 -> 00 : 00 : 04,000", false, true},
      {"0 0:00:0 1,000 --> 00:00:04,00 0", false, true},
      {"00:00:01,000 - > 00:00:04,000", false, true},
      {"00:00:01,000 - - > 00:00:04,000", false, true},
      {"00:00:01,000 \u2192 00:00:04,000", false, true},         // →
      {"00:00:01,000 \u27F6 00:00:04,000", false, true},         // ⟶
      {"00:00:01,000 \u21D2 00:00:04,000", false, true},         // ⇒
      {"00:00:01,000 \u2014> 00:00:04,000", false, true},        // —>
      {"00:00:01,000 \u2013\u2013> 00:00:04,000", false, true},  // ––>
      {"00:00:01,000 \u2212> 00:00:04,000", false, true},        // −>
      {"00:00:01,000 => 00:00:04,000", false, true},
      {"00:00:01:000 --> 00:00:04:000", false, true},
      {"00.00.01.000 --> 00.00.04.000", false, true},
      {"00,00,01,000 --> 00,00,04,000", false, true},
      {"00:00:01,000\u00A0-->\u00A000:00:04,000", false, true},
      {"\u202F00:00:01,000 \u2009--> 00:00:04,000", false, true},
      {"00:00:01,000 --> 00:00:04,000 X1: 100 X2: 600 Y1: 50 Y2: 80", false, true},
      {"00:00:01,000 --> 00:00:04,000 x1:100", false, true},
      // Not time lines: dialogue, numbers, pieces.
      {"", false, false},
      {"1", false, false},
      {"12345678", false, false},
      {"0000000000000000000000000000", false, false},
      {"Nota: hoje", false, false},
      {"Às 10:30 - > ali", false, false},
      {"10:30 -> 11:00", false, false},
      {"Às 00:00:01,000 --> 00:00:04,000", false, false},
      {"00:00:01,000 --> 00:00:04,000 fim", false, false},
      {"00:00:01,000 --> 00:00:04,000.", false, false},
      {"00:00:01,000 --> 00:00:04,000 X3:1", false, false},
      {"00:00:01,000 --> 00:00:04,000X1:100", false, true},
      {"00:00:01,000", false, false},
      {"00:00:01,000 -->", false, false},
      {"--> 00:00:04,000", false, false},
      {"00:00:01 --> 00:00:04", false, false},
      {"00:00:01,0000 --> 00:00:04,000", false, false},
      {"00:00:01,000 --> 00:00:04,0000", false, false},
      {"00:000:01,000 --> 00:00:04,000", false, false},
      {"00:00:001,000 --> 00:00:04,000", false, false},
      {"00:00:01,000 > 00:00:04,000", false, false},
      {"00:00:01,000 -- 00:00:04,000", false, false},
      {"00:00:01,000 <-- 00:00:04,000", false, false},
      {"00:00:01,000 --> 00:00:04,000 --> 00:00:05,000", false, false},
      {"00;00;01;000 --> 00;00;04;000", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_time_line(c.line), c.time_line) << c.line;
    EXPECT_EQ(looks_like_time_line(c.line), c.looks_like) << c.line;
  }
}

}  // namespace
}  // namespace tradutor
