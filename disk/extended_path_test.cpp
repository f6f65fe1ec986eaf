#include "disk/extended_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tradutor {
namespace {

namespace fs = std::filesystem;

struct PathCase {
  const wchar_t* given;
  const wchar_t* expected;
};

TEST(ExtendedPathTest, MakesEveryPathAbsoluteWithBackslashesInTheLongForm) {
  const PathCase cases[] = {
      {LR"(C:\Users\Ana\Séries\Filme.srt)", LR"(\\?\C:\Users\Ana\Séries\Filme.srt)"},
      // The folder dialog answers with '/'.
      {L"C:/Users/Ana/Downloads/Filme.srt", LR"(\\?\C:\Users\Ana\Downloads\Filme.srt)"},
      {LR"(C:\a\.\b\..\c.srt)", LR"(\\?\C:\a\c.srt)"},
      {LR"(\\servidor\legendas\Filme.srt)", LR"(\\?\UNC\servidor\legendas\Filme.srt)"},
      {L"//servidor/legendas/Filme.srt", LR"(\\?\UNC\servidor\legendas\Filme.srt)"},
      // Doubled and trailing separators; ".." never past the drive or the share.
      {LR"(C:\Users\\Ana\Séries\)", LR"(\\?\C:\Users\Ana\Séries)"},
      {LR"(C:\)", LR"(\\?\C:\)"},
      {LR"(C:\a\..\..\b.srt)", LR"(\\?\C:\b.srt)"},
      {LR"(\\servidor\legendas\..\..\b.srt)", LR"(\\?\UNC\servidor\legendas\b.srt)"},
      // Names that end in dots or spaces, which Windows' own clean-up trims
      // and the folder's listing gives as they are; "..." is a name too.
      {LR"(C:\Temporada 1 \Filme.srt )", LR"(\\?\C:\Temporada 1 \Filme.srt )"},
      {LR"(C:\Séries.\a..\...\b.)", LR"(\\?\C:\Séries.\a..\...\b.)"},
      // Already in the long form, or a device: kept.
      {LR"(\\?\C:\a\b.srt)", LR"(\\?\C:\a\b.srt)"},
      {LR"(\\?\UNC\servidor\x\b.srt)", LR"(\\?\UNC\servidor\x\b.srt)"},
      {LR"(\\.\COM1)", LR"(\\.\COM1)"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(fs::path(c.given).u8string().size());
    EXPECT_EQ(extended_length(fs::path(c.given)).native(), std::wstring(c.expected));
  }
}

TEST(ExtendedPathTest, ARelativePathStartsFromTheCurrentFolder) {
  const std::wstring current = fs::current_path().native();
  const std::wstring expected =
      LR"(\\?\)" + current + (current.ends_with(L'\\') ? L"" : L"\\") + LR"(pasta\a.srt)";
  EXPECT_EQ(extended_length(fs::path(L"pasta/a.srt")).native(), expected);
}

TEST(ExtendedPathTest, APathPastTheOldLimitKeepsEveryCharacter) {
  std::wstring deep = LR"(C:\)";
  for (int i = 0; i < 12; ++i) deep += std::wstring(40, static_cast<wchar_t>(L'a' + i)) + L'\\';
  deep += L"Filme.pt.srt";
  EXPECT_EQ(extended_length(fs::path(deep)).native(), LR"(\\?\)" + deep);
}

TEST(ExtendedPathTest, TheClassicFormIsThePathOtherProgramsGiveWindows) {
  const PathCase cases[] = {
      {LR"(C:\Users\Ana\Séries\Filme.pt.srt)", LR"(C:\Users\Ana\Séries\Filme.pt.srt)"},
      {L"C:/Users/Ana/./Downloads/../Filme.srt", LR"(C:\Users\Ana\Filme.srt)"},
      {LR"(\\?\C:\a\b.srt)", LR"(C:\a\b.srt)"},
      {LR"(\\servidor\legendas\Filme.srt)", LR"(\\servidor\legendas\Filme.srt)"},
      {LR"(\\?\UNC\servidor\legendas\Filme.srt)", LR"(\\servidor\legendas\Filme.srt)"},
      // Names that end in dots or spaces are kept, as they are on the disk.
      {LR"(C:\Temporada 1 \Filme.srt )", LR"(C:\Temporada 1 \Filme.srt )"},
      {LR"(\\.\COM1)", LR"(\\.\COM1)"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(fs::path(c.given).u8string().size());
    EXPECT_EQ(classic_form(fs::path(c.given)), std::wstring(c.expected));
  }
}

}  // namespace
}  // namespace tradutor
