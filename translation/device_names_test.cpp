#include "translation/device_names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tradutor {
namespace {

TEST(DeviceNamesTest, TheNamesWindowsTakesForADevice) {
  const std::string_view reserved[] = {
      "CON",
      "PRN",
      "AUX",
      "NUL",
      "COM1",
      "COM9",
      "LPT1",
      "LPT9",
      // Whatever follows the first dot, in any letter case.
      "CON.srt",
      "nul.SRT",
      "Aux.pt.srt",
      "com5.a.b.c",
      "lPt3.srt",
      "PRN.",
      // Spaces before the first dot, dots and spaces at the end.
      "CON .srt",
      "NUL  .pt.srt",
      "con.srt.",
      "CON.srt ",
      "COM1. .",
      "lpt2 ",
  };
  for (const std::string_view name : reserved) {
    EXPECT_TRUE(is_windows_device_name(name)) << name;
  }
}

TEST(DeviceNamesTest, NamesThatOnlyLookLikeOne) {
  const std::string_view allowed[] = {
      "",
      ".",
      "..",
      ".srt",
      "Filme.srt",
      // More or less than a device's name before the first dot.
      "CONSOLE.srt",
      "CO.srt",
      "Con Air.srt",
      "Filme.CON.srt",
      ".CON.srt",
      " CON.srt",
      "CON-1.srt",
      "NUL_.srt",
      "AUX1.srt",
      // Only the digits 1 to 9 make a port.
      "COM0.srt",
      "LPT0.srt",
      "COM10.srt",
      "COM.srt",
      "LPTx.srt",
      // Letters beyond ASCII are never a device's.
      "CÓN.srt",
      "ÇON.srt",
  };
  for (const std::string_view name : allowed) {
    EXPECT_FALSE(is_windows_device_name(name)) << name;
  }
}

}  // namespace
}  // namespace tradutor
