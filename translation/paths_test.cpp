#include "translation/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tradutor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(PathsTest, TextNamesGoBothWaysUnchanged) {
  for (const char* name : {"Ação.srt", "Легенда – 字幕.srt", "Coração 🎬.SRT", ""}) {
    SCOPED_TRACE(name);
    const fs::path path = from_utf8(name);
    EXPECT_EQ(to_utf8(path), name);
    EXPECT_EQ(display_name(path), name);
  }
}

struct OddName {
  const char* label;
  fs::path path;      // a name the system allows that is no valid text
  std::string shown;  // what the log shows of it
};

// Names the system gives that UTF-8 cannot hold: bytes that are not UTF-8
// on Linux, unpaired surrogates on Windows (NTFS takes them).
std::vector<OddName> odd_names() {
  const std::string r = kReplacement;
#ifdef _WIN32
  return {
      {"LoneLeadSurrogate", fs::path(std::wstring(L"Caf") + wchar_t(0xD83C) + L".srt"),
       "Caf" + r + ".srt"},
      {"LoneTrailSurrogate", fs::path(std::wstring(L"x") + wchar_t(0xDFAC)), "x" + r},
      {"TrailThenLead", fs::path(std::wstring{wchar_t(0xDFAC), wchar_t(0xD83C)}), r + r},
      {"LeadAtTheEnd", fs::path(std::wstring(L"🎬") + wchar_t(0xD83C)), "🎬" + r},
      {"LeadBeforeAnotherLead",
       fs::path(std::wstring{wchar_t(0xD83C), wchar_t(0xD83C), wchar_t(0xDFAC)}), r + "🎬"},
  };
#else
  return {
      {"Latin1Byte", fs::path("caf\xE9.srt"), "caf" + r + ".srt"},
      {"EncodedSurrogate", fs::path("a\xED\xA0\x80z"), "a" + r + "z"},
      {"CutOffSequence", fs::path("Ol\xC3"), "Ol" + r},
  };
#endif
}

TEST(PathsTest, NamesThatAreNoTextGoBothWaysAndShowTheReplacementCharacter) {
  for (const OddName& name : odd_names()) {
    SCOPED_TRACE(name.label);
    std::string text;
    ASSERT_NO_THROW(text = to_utf8(name.path));
    EXPECT_EQ(from_utf8(text), name.path);
    EXPECT_EQ(display_name(name.path), name.shown);
    EXPECT_EQ(display_text(text), name.shown);
    // Text added to it, as an output's name is made, keeps the name as it was.
    EXPECT_EQ(from_utf8(text + ".pt.srt").native(),
              name.path.native() + fs::path(".pt.srt").native());
  }
}

}  // namespace
}  // namespace tradutor
