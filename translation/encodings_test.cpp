#include "translation/encodings.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <set>
#include <string>

namespace tradutor {
namespace {

// Every converter the table names is in ICU's data, under that very name:
// the Windows build, whose data holds these converters and no others, fails
// here when one is missing.
TEST(EncodingsTest, EveryConverterOpensUnderItsOwnName) {
  for (const Encoding& encoding : known_encodings()) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(std::string(encoding.converter).c_str(), &status);
    EXPECT_EQ(status, U_ZERO_ERROR) << encoding.converter << ": " << u_errorName(status);
    if (converter == nullptr) continue;
    EXPECT_EQ(ucnv_getName(converter, &status), encoding.converter);
    ucnv_close(converter);
  }
}

TEST(EncodingsTest, EachAnswerHasOneRow) {
  std::set<std::string_view> answers;
  for (const Encoding& encoding : known_encodings()) {
    EXPECT_TRUE(answers.insert(encoding.detector_answer).second) << encoding.detector_answer;
    EXPECT_EQ(encoding_for_answer(encoding.detector_answer), &encoding);
  }
}

TEST(EncodingsTest, AnswersAreNamedAsBrowsersNameThem) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ISO-8859-1", "windows-1252"},
      {"windows-1252", "windows-1252"},
      {"ISO-8859-9", "windows-1254"},
      {"GB18030", "gb18030"},
      {"ISO-8859-8-I", "ISO-8859-8-I"},
      {"Shift_JIS", "Shift_JIS"},
      {"EUC-KR", "EUC-KR"},
      {"KOI8-R", "KOI8-R"},
  };
  for (const auto& [answer, name] : cases) {
    ASSERT_NE(encoding_for_answer(answer), nullptr) << answer;
    EXPECT_EQ(encoding_for_answer(answer)->name, name) << answer;
  }
}

TEST(EncodingsTest, AnswersThatNoSubtitleIsWrittenInAreNotTaken) {
  for (const char* answer : {"IBM420_rtl", "IBM420_ltr", "IBM424_rtl", "IBM424_ltr", "ISO-2022-CN",
                             "ISO-2022-KR", "ISO-2022-JP", "IBM852", ""}) {
    EXPECT_EQ(encoding_for_answer(answer), nullptr) << answer;
  }
}

TEST(EncodingsTest, TheUnicodeRows) {
  EXPECT_EQ(utf8_encoding().name, "UTF-8");
  EXPECT_TRUE(is_utf16_or_utf32(unicode_encoding("UTF-16BE")));
  EXPECT_TRUE(is_utf16_or_utf32(unicode_encoding("UTF-32LE")));
  EXPECT_FALSE(is_utf16_or_utf32(utf8_encoding()));
  EXPECT_FALSE(is_utf16_or_utf32(*encoding_for_answer("windows-1252")));
  EXPECT_THROW(unicode_encoding("KOI8-R"), std::logic_error);
}

}  // namespace
}  // namespace tradutor
