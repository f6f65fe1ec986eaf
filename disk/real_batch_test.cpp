// A whole batch on a real folder, through RealFileSystem: the bytes the
// program leaves on the user's disk, and names beyond ASCII, which Windows
// keeps in UTF-16 and Linux as bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disk/real_file_system.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/scripted_translator.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/folder_batch.h"
#include "translation/paths.h"

#ifdef _WIN32
#include <windows.h>

#include "disk/extended_path.h"
#endif

namespace tradutor {
namespace {

using test::as_written;
using test::read_file;
using test::RecordingLog;
using test::Script;
using test::sorted_names;
using test::TempFolder;

class RealBatchTest : public ::testing::Test {
 protected:
  void run(const std::filesystem::path& folder) {
    script_.transform = test::upper_ascii;
    translate_folder(Context{log_, disk_, script_.factory(), contador_tarefas_}, folder);
  }

  TempFolder temp_;
  RealFileSystem disk_;
  RecordingLog log_;
  Script script_;
  int contador_tarefas_ = 0;
};

TEST_F(RealBatchTest, WritesEveryLineWithTheSystemsLineEnd) {
  // CR LF, lone CR and LF in, one kind of line end out.
  temp_.write("Filme.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nola\rmundo\n\n");

  run(temp_.path());

  EXPECT_EQ(read_file(temp_.path() / "Filme.pt.srt"),
            as_written("1\n00:00:01,000 --> 00:00:02,000\nOLA\nMUNDO\n\n"));
  EXPECT_EQ(contador_tarefas_, 1);
}

struct NameCase {
  const char* label;
  const char* source;  // UTF-8
  const char* output;  // UTF-8
};
void PrintTo(const NameCase& name, std::ostream* out) { *out << name.source; }

class RealBatchNamesTest : public RealBatchTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RealBatchNamesTest, TranslatesFilesWhoseNamesAreNotAscii) {
  const NameCase& name = GetParam();
  temp_.write(name.source, "1\nola\n");

  run(temp_.path());

  std::vector<std::string> expected{name.output, name.source};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_names(temp_.path()), expected);
  EXPECT_EQ(read_file(temp_.path() / from_utf8(name.output)), as_written("1\nOLA\n"));
  EXPECT_EQ(log_.text(), test::saved_lines(name.output) + test::summary_line(1));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RealBatchNamesTest,
    ::testing::Values(NameCase{"Portuguese", "Ação.srt", "Ação.pt.srt"},
                      // Outside every Western code page: only UTF-16 (Windows)
                      // or the bytes themselves (Linux) keep these.
                      NameCase{"CyrillicAndChinese", "Легенда – 字幕.srt", "Легенда – 字幕.pt.srt"},
                      NameCase{"OutsideTheBmp", "Coração 🎬.SRT", "Coração 🎬.pt.srt"}),
    [](const ::testing::TestParamInfo<NameCase>& name) { return std::string(name.param.label); });

// A name the system allows that UTF-8 cannot hold: bytes that are not UTF-8
// on Linux, an unpaired surrogate on Windows (NTFS takes one). `stem` is ASCII.
std::filesystem::path name_that_is_no_text(const std::string& stem, const std::string& ext) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(stem.begin(), stem.end()) + wchar_t(0xD83C) +
                               std::wstring(ext.begin(), ext.end()));
#else
  return std::filesystem::path(stem + "\xED\xA0\xBC" + ext);
#endif
}

// Creates the file `path` holding `content` with the system's own call (on
// Windows CreateFileW, which NTFS lets make such a name). False when the
// system refuses the name: wine keeps a file under a Linux name, in UTF-8,
// and refuses a name that has an unpaired surrogate.
bool create_by_the_system(const std::filesystem::path& path, std::string_view content) {
#ifdef _WIN32
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) != 0 &&
      written == content.size();
  CloseHandle(file);
  return ok;
#else
  TempFolder::write_at(path, content);
  return true;
#endif
}

TEST_F(RealBatchTest, TranslatesBesideAndUnderNamesThatAreNoText) {
  const std::filesystem::path odd_subtitle = name_that_is_no_text("Filme ", ".srt");
  const std::filesystem::path odd_other = name_that_is_no_text("Notas ", ".txt");
  if (!create_by_the_system(temp_.path() / odd_subtitle, "1\nola\n")) {
    GTEST_SKIP() << "this system refuses such a name (wine does); "
                    "RealBatchTest.TranslatesANameThatIsNoTextAsTheSystemListsIt stands in";
  }
  ASSERT_TRUE(create_by_the_system(temp_.path() / odd_other, "nada\n"));
  temp_.write("Ação.srt", "1\nmundo\n");

  run(temp_.path());

  // The output's name is the source's own, as the system keeps it.
  const std::filesystem::path odd_output = name_that_is_no_text("Filme ", ".pt.srt");
  EXPECT_EQ(read_file(temp_.path() / odd_output), as_written("1\nOLA\n"));
  EXPECT_EQ(read_file(temp_.path() / from_utf8("Ação.pt.srt")), as_written("1\nMUNDO\n"));
  EXPECT_EQ(read_file(temp_.path() / odd_other), "nada\n");
  std::vector<std::string> expected{to_utf8(odd_subtitle), to_utf8(odd_output), to_utf8(odd_other),
                                    "Ação.srt", "Ação.pt.srt"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_names(temp_.path()), expected);  // nothing else made, nothing left over
  // The log shows what cannot be shown as U+FFFD; the order is the listing's.
  const std::string saved_odd = test::saved_lines("Filme \xEF\xBF\xBD.pt.srt");
  const std::string saved_normal = test::saved_lines("Ação.pt.srt");
  EXPECT_TRUE(log_.text() == saved_odd + saved_normal + test::summary_line(2) ||
              log_.text() == saved_normal + saved_odd + test::summary_line(2))
      << log_.text();
}

// Where the disk refuses such names (wine), the disk holds them under stand-in
// names, and this FileSystem shows the real disk's files to the batch under
// the names NTFS would list: every name the batch hands back must be the
// listed one, unit for unit, or the disk has no such file.
class NamesAsListed : public FileSystem {
 public:
  NamesAsListed(FileSystem& disk, std::filesystem::path on_disk, std::filesystem::path listed)
      : disk_(disk), on_disk_(std::move(on_disk)), listed_(std::move(listed)) {}

  std::vector<std::filesystem::path> list(const std::filesystem::path& folder) override {
    std::vector<std::filesystem::path> names = disk_.list(folder);
    for (auto& name : names) name = to_listed(name);
    return names;
  }
  bool exists(const std::filesystem::path& path) override { return disk_.exists(to_disk(path)); }
  void check_output(const std::filesystem::path& source,
                    const std::filesystem::path& output) override {
    disk_.check_output(to_disk(source), to_disk(output));
  }
  std::string read(const std::filesystem::path& path) override { return disk_.read(to_disk(path)); }
  void write_new(const std::filesystem::path& path, std::string_view content) override {
    disk_.write_new(to_disk(path), content);
  }
  void remove_stale_temporaries(const std::filesystem::path& folder) override {
    disk_.remove_stale_temporaries(folder);
  }

 private:
  // The stand-in's stem stands for the listed stem, whatever follows it.
  std::filesystem::path swap(const std::filesystem::path& path, const std::filesystem::path& from,
                             const std::filesystem::path& to) const {
    const auto name = path.filename().native();
    const auto& stem = from.native();
    if (name.compare(0, stem.size(), stem) != 0) return path;
    return path.parent_path() / (to.native() + name.substr(stem.size()));
  }
  std::filesystem::path to_listed(const std::filesystem::path& path) const {
    return swap(path, on_disk_, listed_);
  }
  std::filesystem::path to_disk(const std::filesystem::path& path) const {
    return swap(path, listed_, on_disk_);
  }

  FileSystem& disk_;
  std::filesystem::path on_disk_;
  std::filesystem::path listed_;
};

TEST_F(RealBatchTest, TranslatesANameThatIsNoTextAsTheSystemListsIt) {
  const std::filesystem::path odd_stem = name_that_is_no_text("Filme ", "");
  temp_.write("Filme X.srt", "1\nola\n");
  temp_.write("Filme X.txt", "nada\n");
  temp_.write("Ação.srt", "1\nmundo\n");
  NamesAsListed listed(disk_, "Filme X", odd_stem);

  script_.transform = test::upper_ascii;
  translate_folder(Context{log_, listed, script_.factory(), contador_tarefas_}, temp_.path());

  // Written under the listed name, which the disk holds as its stand-in.
  EXPECT_EQ(read_file(temp_.path() / "Filme X.pt.srt"), as_written("1\nOLA\n"));
  EXPECT_EQ(read_file(temp_.path() / from_utf8("Ação.pt.srt")), as_written("1\nMUNDO\n"));
  std::vector<std::string> expected{"Filme X.srt", "Filme X.pt.srt", "Filme X.txt", "Ação.srt",
                                    "Ação.pt.srt"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_names(temp_.path()), expected);
  const std::string saved_odd = test::saved_lines("Filme \xEF\xBF\xBD.pt.srt");
  const std::string saved_normal = test::saved_lines("Ação.pt.srt");
  EXPECT_TRUE(log_.text() == saved_odd + saved_normal + test::summary_line(2) ||
              log_.text() == saved_normal + saved_odd + test::summary_line(2))
      << log_.text();
  EXPECT_EQ(contador_tarefas_, 2);
}

TEST_F(RealBatchTest, WorksInsideAFolderWhoseNameIsNotAscii) {
  const auto folder = temp_.path() / from_utf8("Legendas de São João");
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(temp_.write("Ação.srt", "ola\n"), folder / from_utf8("Ação.srt"));

  run(folder);

  EXPECT_EQ(read_file(folder / from_utf8("Ação.pt.srt")), as_written("OLA\n"));
}

// Past Windows' classic limit of 260 characters for a path: a season deep in
// the user's folders, or on a network folder. Windows needs the long form of
// a path for these; the log shows the names as the user knows them. Every
// source here is past the limit itself, so its output is written as it
// always was (RealBatchPathLengthTest has sources within it).
// The path the test's own helpers use on the disk: on Windows in the long
// form too, which they do not make themselves.
std::filesystem::path on_disk(const std::filesystem::path& path) {
#ifdef _WIN32
  return extended_length(path);
#else
  return path;
#endif
}

TEST_F(RealBatchTest, TranslatesInAFolderWhosePathIsPastTheOldLimit) {
  std::filesystem::path folder = temp_.path();
  const std::string part = "Série – Temporada 1 [1080p] WEB-DL ";
  while (folder.native().size() < 250) folder /= from_utf8(part);
  std::filesystem::create_directories(on_disk(folder));
  const std::string output_past = std::string(36, 'n') + ".srt";  // its output passes 260
  const std::string source_past = std::string(80, 'f') + ".srt";  // its own path passes 260
  ASSERT_GE(folder.native().size() + 1 + output_past.size(), 250u);
  ASSERT_GT(folder.native().size() + 1 + source_past.size(), 260u);
  for (const std::string& name : {output_past, source_past}) {
    TempFolder::write_at(on_disk(folder / name), "1\nola\n");
  }

  run(folder);

  for (const std::string& name : {output_past, source_past}) {
    const std::string output = name.substr(0, name.size() - 4) + ".pt.srt";
    EXPECT_EQ(read_file(on_disk(folder / output)), as_written("1\nOLA\n")) << output;
    EXPECT_NE(log_.text().find(test::saved_lines(output)), std::string::npos) << log_.text();
  }
  EXPECT_EQ(contador_tarefas_, 2);
}

#ifdef _WIN32
// Which Windows the tests run on. Wine answers as Windows 10 does, but for
// the superscript digits.
enum class System { kWindows10, kWindows11, kWine };

System running_system() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (GetProcAddress(ntdll, "wine_get_version") != nullptr) return System::kWine;
  using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  // Through void (*)(), the type GCC lets any function pointer become.
  const auto get_version = reinterpret_cast<GetVersion>(
      reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (get_version == nullptr || get_version(&version) != 0) return System::kWindows10;
  return version.dwBuildNumber >= 22000 ? System::kWindows11 : System::kWindows10;
}
#endif

// A name that Windows may take for a device: CON.srt is the console to every
// program that opens it by its usual path on Windows 10, a file on Windows
// 11. Such a file can be on a Windows disk (copied from a network drive or a
// Linux disk) and is read through the long form; its output fails where the
// running Windows takes the output's name for a device, for no other program
// could open it. On Linux every one is a name like any other.
struct DeviceCase {
  const char* label;
  const char* source;  // UTF-8
  const char* output;  // UTF-8
  bool windows_10;     // a device's name to Windows 10
  bool wine;           // to wine 8
  // Windows 11 takes none of them, each with its extension, for a device.
};
void PrintTo(const DeviceCase& name, std::ostream* out) { *out << name.source; }

class RealBatchDeviceNamesTest : public RealBatchTest,
                                 public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(RealBatchDeviceNamesTest, FailsWhereTheRunningSystemTakesTheOutputForADevice) {
  const DeviceCase& name = GetParam();
  TempFolder::write_at(on_disk(temp_.path() / from_utf8(name.source)), "1\nola\n");

  run(temp_.path());

  bool device = false;
#ifdef _WIN32
  switch (running_system()) {
    case System::kWindows10:
      device = name.windows_10;
      break;
    case System::kWindows11:
      device = false;
      break;
    case System::kWine:
      device = name.wine;
      break;
  }
#endif
  if (device) {
    EXPECT_EQ(log_.text(), test::failure_line(name.source, "o nome " + std::string(name.output) +
                                                               ", que o arquivo traduzido teria, "
                                                               "é reservado pelo Windows para um "
                                                               "dispositivo; renomeie o arquivo e "
                                                               "escolha a pasta de novo"));
    EXPECT_EQ(sorted_names(temp_.path()), std::vector<std::string>{name.source});
    EXPECT_TRUE(script_.requests.empty());
    EXPECT_EQ(contador_tarefas_, 0);
  } else {
    EXPECT_EQ(log_.text(), test::saved_lines(name.output) + test::summary_line(1));
    EXPECT_EQ(read_file(on_disk(temp_.path() / from_utf8(name.output))), as_written("1\nOLA\n"));
    EXPECT_EQ(contador_tarefas_, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, RealBatchDeviceNamesTest,
    ::testing::Values(DeviceCase{"Console", "CON.srt", "CON.pt.srt", true, true},
                      DeviceCase{"SerialPort", "COM1.srt", "COM1.pt.srt", true, true},
                      // Windows 10 takes the superscript digits for digits; wine does not.
                      DeviceCase{"SerialPortSuperscript", "COM¹.srt", "COM¹.pt.srt", true, false},
                      DeviceCase{"PrinterPortSuperscript", "LPT³.srt", "LPT³.pt.srt", true, false},
                      // The part before the first dot is what counts, spaces at its end aside.
                      DeviceCase{"NullWithTwoDots", "NUL.txt.srt", "NUL.txt.pt.srt", true, true},
                      DeviceCase{"NullWithASpace", "nul .SRT", "nul .pt.srt", true, true},
                      DeviceCase{"ConsoleInput", "CONIN$.srt", "CONIN$.pt.srt", true, true},
                      // Names that only look like one.
                      DeviceCase{"Film", "Con Air.srt", "Con Air.pt.srt", false, false},
                      DeviceCase{"Port10", "COM10.srt", "COM10.pt.srt", false, false},
                      DeviceCase{"ConsoleWord", "CONSOLE.srt", "CONSOLE.pt.srt", false, false}),
    [](const ::testing::TestParamInfo<DeviceCase>& name) { return std::string(name.param.label); });

// How long a path is to a program that knows only Windows' classic limit of
// 259 characters (MAX_PATH, its final null aside): UTF-16 units, counted
// without the long form's prefix. On Linux its bytes; no limit holds there.
std::size_t classic_units(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring text = on_disk(path).native();
  EXPECT_TRUE(text.starts_with(LR"(\\?\)") && !text.starts_with(LR"(\\?\UNC\)")) << path;
  return text.size() - 4;
#else
  return path.native().size();
#endif
}

// The output's name is three characters longer than the source's (".pt"):
// a source within the limit may give an output past it, which other
// programs could not open and every later batch would skip. Each source has
// an emoji in its name, two UTF-16 units, one character, four UTF-8 bytes.
struct LengthCase {
  const char* label;
  std::size_t output_units;    // the output's path, as classic_units counts it
  bool fails;                  // on Windows
  bool output_exists = false;  // from an earlier run: the source is skipped, as always
};
void PrintTo(const LengthCase& length, std::ostream* out) { *out << length.output_units; }

class RealBatchPathLengthTest : public RealBatchTest,
                                public ::testing::WithParamInterface<LengthCase> {};

TEST_P(RealBatchPathLengthTest, FailsAnOutputPastTheClassicLimitWhenTheSourceWasWithinIt) {
  const LengthCase& length = GetParam();
  const std::filesystem::path folder = temp_.path() / "Legendas";
  std::filesystem::create_directory(folder);
  const std::string tail = "\U0001F3AC.srt";
  const std::size_t source_units = length.output_units - 3;
  const std::size_t fixed = classic_units(folder / from_utf8(tail));
  ASSERT_LT(fixed, source_units) << "the temporary folder's path is too long for this test";
  const std::string stem = std::string(source_units - fixed, 'a') + "\U0001F3AC";
  const std::string source = stem + ".srt";
  const std::string output = stem + ".pt.srt";
  ASSERT_EQ(classic_units(folder / from_utf8(source)), source_units);
  ASSERT_EQ(classic_units(folder / from_utf8(output)), length.output_units);
  TempFolder::write_at(on_disk(folder / from_utf8(source)), "1\nola\n");
  if (length.output_exists) {
    TempFolder::write_at(on_disk(folder / from_utf8(output)), "minha tradução\n");
  }

  run(folder);

  if (length.output_exists) {
    // The one line is the earlier output's own; the source gets none.
    EXPECT_EQ(log_.text(), "O arquivo " + source + " já foi traduzido anteriormente...\n\n" +
                               test::summary_line(0));
    EXPECT_EQ(read_file(on_disk(folder / from_utf8(output))), "minha tradução\n");
    EXPECT_TRUE(script_.requests.empty());
    return;
  }
  bool fails = false;
#ifdef _WIN32
  fails = length.fails;
#endif
  if (fails) {
    EXPECT_EQ(log_.text(),
              test::failure_line(source, "o caminho do arquivo traduzido teria " +
                                             std::to_string(length.output_units) +
                                             " caracteres, mais do que os 259 que o Windows "
                                             "aceita: mova a pasta para mais perto da raiz do "
                                             "disco ou encurte o nome"));
    EXPECT_EQ(sorted_names(on_disk(folder)), std::vector<std::string>{source});
    EXPECT_TRUE(script_.requests.empty());
  } else {
    EXPECT_EQ(log_.text(), test::saved_lines(output) + test::summary_line(1));
    EXPECT_EQ(read_file(on_disk(folder / from_utf8(output))), as_written("1\nOLA\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RealBatchPathLengthTest,
                         ::testing::Values(LengthCase{"Output258", 258, false},
                                           LengthCase{"Output259", 259, false},
                                           LengthCase{"Output260", 260, true},
                                           // The source at the limit itself.
                                           LengthCase{"Output262", 262, true},
                                           // A source already past the limit: the user's own tools
                                           // cope with it, and its output is written as before.
                                           LengthCase{"Output263", 263, false},
                                           LengthCase{"Output260AlreadyThere", 260, true, true}),
                         [](const ::testing::TestParamInfo<LengthCase>& length) {
                           return std::string(length.param.label);
                         });

TEST_F(RealBatchTest, LeavesAnExistingTranslationAsItIs) {
  temp_.write("Ação.srt", "ola\n");
  temp_.write("Ação.pt.srt", "minha tradução\n");

  run(temp_.path());

  EXPECT_EQ(read_file(temp_.path() / from_utf8("Ação.pt.srt")), "minha tradução\n");
  EXPECT_TRUE(script_.requests.empty());
  EXPECT_EQ(contador_tarefas_, 0);
}

}  // namespace
}  // namespace tradutor
