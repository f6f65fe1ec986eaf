// The manifest's promise, checked on Windows: narrow strings are UTF-8 for
// the system and the C runtime, and Tcl takes UTF-8 as the system encoding,
// so names such as "Ação" or "字幕" pass intact between Tk's folder dialog,
// Tcl's file names and ours. Without the manifest they would be code page
// 1252 (or whatever the user's locale has), and "字幕" could not be named.
#include <gtest/gtest.h>
#include <tcl.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "testing/temp_folder.h"

namespace {

constexpr std::string_view kName = "Ação – 字幕.srt";  // UTF-8

TEST(CodePageTest, NarrowStringsAreUtf8ForTheSystem) { EXPECT_EQ(GetACP(), CP_UTF8); }

TEST(CodePageTest, TheCRuntimeOpensUtf8Names) {
  tradutor::test::TempFolder temp;
  // The folder's path as UTF-8, then the name: one narrow string.
  const std::u8string folder = temp.path().u8string();
  std::string path(folder.begin(), folder.end());
  path.append("\\").append(kName);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);

  // The wide listing holds the name as UTF-16, exactly.
  std::wstring listed;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    listed = entry.path().filename().wstring();
  }
  EXPECT_EQ(listed, L"Ação – 字幕.srt");
}

TEST(CodePageTest, TclTakesUtf8AsTheSystemEncoding) {
  Tcl_FindExecutable(nullptr);
  EXPECT_STREQ(Tcl_GetEncodingName(nullptr), "utf-8");

  Tcl_DString external;
  Tcl_UtfToExternalDString(nullptr, kName.data(), static_cast<int>(kName.size()), &external);
  EXPECT_EQ(std::string_view(Tcl_DStringValue(&external),
                             static_cast<std::size_t>(Tcl_DStringLength(&external))),
            kName);
  Tcl_DStringFree(&external);
}

}  // namespace
