// A whole batch on a real folder, through RealFileSystem: the bytes the
// program leaves on the user's disk, and names beyond ASCII, which Windows
// keeps in UTF-16 and Linux as bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/scripted_translator.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/folder_batch.h"
#include "translation/paths.h"
#include "translation/real_file_system.h"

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

TEST_F(RealBatchTest, WorksInsideAFolderWhoseNameIsNotAscii) {
  const auto folder = temp_.path() / from_utf8("Legendas de São João");
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(temp_.write("Ação.srt", "ola\n"), folder / from_utf8("Ação.srt"));

  run(folder);

  EXPECT_EQ(read_file(folder / from_utf8("Ação.pt.srt")), as_written("OLA\n"));
}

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
