#include "translation/repair.h"

#include <gtest/gtest.h>

namespace tradutor {
namespace {

TEST(RepararPuntuacionTest, RepairsTimeLinesAndLeavesOtherLinesAlone) {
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
    EXPECT_EQ(reparar_puntuacion(c.translated), c.repaired) << c.translated;
  }
}

}  // namespace
}  // namespace tradutor
