// "Arquivo -> Escolher Pasta" through the real menu entry, with the folder
// dialog answering a prepared folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/testing/window_fixture.h"
#include "testing/hostile_names.h"
#include "testing/log_lines.h"
#include "testing/temp_folder.h"
#include "translation/paths.h"

namespace tradutor::app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using tradutor::test::read_file;
using tradutor::test::saved_lines;
using tradutor::test::sorted_names;
using tradutor::test::summary_line;
using tradutor::test::TempFolder;

const char* const kSubtitle = "1\n00:00:01,000 --> 00:00:02,500\nHello, world.\n";

class FolderCommandTest : public WindowTest {
 protected:
  // A new folder `name` inside the test's folder.
  std::filesystem::path make_folder(std::string_view name) {
    auto path = folder_.path() / from_utf8(name);
    std::filesystem::create_directory(path);
    return path;
  }
  static void write(const std::filesystem::path& folder, std::string_view name,
                    std::string_view content) {
    std::ofstream(folder / from_utf8(name), std::ios::binary) << content;
  }
};

TEST_F(FolderCommandTest, CancellingTheDialogAppendsNothing) {
  write(folder_.path(), "Filme.srt", kSubtitle);
  invoke_choose_folder();  // the dialog answers "", as Tk does on cancel
  EXPECT_THAT(folder_dialogs(),
              ElementsAre(ElementsAre("-title", "Selecionar Pasta com Arquivos .srt")));
  EXPECT_EQ(log_text(), kWelcomeText);
  EXPECT_EQ(script_.clients_made, 0);
  EXPECT_THAT(sorted_names(folder_.path()), ElementsAre("Filme.srt"));
}

TEST_F(FolderCommandTest, AFolderGivesTheLinesAndTheTranslatedFiles) {
  script_.transform = tradutor::test::upper_ascii;
  write(folder_.path(), "Filme.srt", kSubtitle);
  write(folder_.path(), "notas.txt", "não é legenda");
  answer_folder_dialog(folder_.path());
  invoke_choose_folder();
  EXPECT_EQ(log_text(), std::string(kWelcomeText) + saved_lines("Filme.pt.srt") + summary_line(1));
  EXPECT_THAT(sorted_names(folder_.path()), ElementsAre("Filme.pt.srt", "Filme.srt", "notas.txt"));
  EXPECT_EQ(read_file(folder_.path() / "Filme.pt.srt"),
            "1\n00:00:01,000 --> 00:00:02,500\nHELLO, WORLD.\n");
  EXPECT_EQ(read_file(folder_.path() / "Filme.srt"), kSubtitle);
  EXPECT_EQ(contador_tarefas_, 1);
}

TEST_F(FolderCommandTest, AFolderWithoutSubtitlesSaysSo) {
  write(folder_.path(), "notas.txt", "nada");
  answer_folder_dialog(folder_.path());
  invoke_choose_folder();
  EXPECT_EQ(log_text(), std::string(kWelcomeText) + "Nenhum arquivo .srt encontrado.\n");
}

TEST_F(FolderCommandTest, TwoBatchesCountCumulatively) {
  const auto first = make_folder("primeira");
  const auto second = make_folder("segunda");
  for (const char* name : {"a.srt", "b.srt"}) write(first, name, kSubtitle);
  for (const char* name : {"c.srt", "d.srt", "e.srt"}) write(second, name, kSubtitle);

  answer_folder_dialog(first);
  invoke_choose_folder();
  EXPECT_THAT(log_text(), EndsWith(summary_line(2)));
  answer_folder_dialog(second);
  invoke_choose_folder();
  EXPECT_THAT(log_text(), EndsWith(summary_line(5)));
  EXPECT_EQ(contador_tarefas_, 5);
  EXPECT_EQ(sorted_names(first).size(), 4u);
  EXPECT_EQ(sorted_names(second).size(), 6u);
}

// A failure ends its batch with a Portuguese line, no toolkit error, and the
// next batch works.
TEST_F(FolderCommandTest, AFailingFileShowsItsErrorLineAndTheNextBatchWorks) {
  const auto bad_text = make_folder("texto");
  const auto bad_service = make_folder("servico");
  const auto good = make_folder("boa");
  write(bad_text, "Quebrado.srt", std::string("\x1F\x8B\x08\0\0\0\0\0\x02\x03", 10));
  write(bad_service, "Filme.srt", kSubtitle);
  write(good, "Filme.srt", kSubtitle);
  script_.fail_on_request = 1;

  answer_folder_dialog(bad_text);
  invoke_choose_folder();
  answer_folder_dialog(bad_service);
  invoke_choose_folder();
  answer_folder_dialog(good);
  invoke_choose_folder();

  EXPECT_EQ(log_text(),
            std::string(kWelcomeText) +
                "Erro ao traduzir o arquivo Quebrado.srt: o arquivo não parece ser um texto de "
                "legendas.\n\n"
                "Erro ao traduzir o arquivo Filme.srt: o serviço de tradução falhou.\n\n" +
                saved_lines("Filme.pt.srt") + summary_line(1));
  EXPECT_THAT(sorted_names(bad_text), ElementsAre("Quebrado.srt"));
  EXPECT_THAT(sorted_names(bad_service), ElementsAre("Filme.srt"));
  EXPECT_THAT(sorted_names(good), ElementsAre("Filme.pt.srt", "Filme.srt"));
  EXPECT_TRUE(message_boxes().empty());
}

// Runs a test with a fresh, empty current folder, where a command run by
// mistake ("exec touch injected") would leave its file.
class InFreshCurrentFolder {
 public:
  InFreshCurrentFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());
  }
  ~InFreshCurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  std::vector<std::string> entries() const { return sorted_names(folder_.path()); }

 private:
  TempFolder folder_;
  std::filesystem::path previous_;
};

using tradutor::test::kHostileFolderNames;
using tradutor::test::kHostileNames;

// The folder names are the file names but for those that are not UTF-8,
// which the folder dialog cannot give back as they are.
TEST(HostileNamesTest, TheFolderNamesAreEveryNameThatIsUtf8) {
  std::vector<std::string> utf8;
  for (const char* name : kHostileNames) {
    if (display_text(name) == name) utf8.emplace_back(name);
  }
  EXPECT_THAT(std::vector<std::string>(kHostileFolderNames.begin(), kHostileFolderNames.end()),
              ElementsAreArray(utf8));
  EXPECT_LT(utf8.size(), std::size(kHostileNames)) << "no file name that is not UTF-8 is left";
}

class HostileNameTest : public FolderCommandTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileNameTest, FileNamesAreShownAsTheyAreAndNeverRun) {
  const InFreshCurrentFolder current;
  const std::string name = GetParam();
  const std::string output = name.substr(0, name.size() - 4) + ".pt.srt";
  write(folder_.path(), name, kSubtitle);
  answer_folder_dialog(folder_.path());
  invoke_choose_folder();
  // A byte that is not UTF-8 is shown as U+FFFD; the output keeps the
  // source's own bytes.
  EXPECT_EQ(log_text(),
            std::string(kWelcomeText) + saved_lines(display_text(output)) + summary_line(1));
  EXPECT_EQ(read_file(folder_.path() / from_utf8(output)), kSubtitle);
  EXPECT_TRUE(current.entries().empty()) << "a name was run as a command";
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest, ::testing::ValuesIn(kHostileNames));

// The same names for a folder, as far as the folder dialog can give them.
class HostileFolderNameTest : public FolderCommandTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileFolderNameTest, FolderNamesComeBackFromTheDialogAsTheSamePath) {
  const InFreshCurrentFolder current;
  const auto folder = make_folder(GetParam());
  write(folder, "Filme.srt", kSubtitle);
  answer_folder_dialog(folder);
  invoke_choose_folder();
  EXPECT_EQ(log_text(), std::string(kWelcomeText) + saved_lines("Filme.pt.srt") + summary_line(1));
  EXPECT_THAT(sorted_names(folder), ElementsAre("Filme.pt.srt", "Filme.srt"));
  EXPECT_TRUE(current.entries().empty()) << "a name was run as a command";
}

TEST_P(HostileFolderNameTest, AFolderThatCannotBeListedIsNamedAsItIs) {
  const InFreshCurrentFolder current;
  const auto missing = folder_.path() / from_utf8(GetParam());
  answer_folder_dialog(missing);
  invoke_choose_folder();
  const std::string log = log_text();
  EXPECT_THAT(log, HasSubstr(std::string(kWelcomeText) + "Erro ao abrir a pasta " +
                             display_name(missing) + ": "));
  EXPECT_THAT(log, EndsWith(".\n\n"));
  EXPECT_TRUE(current.entries().empty()) << "a name was run as a command";
}

INSTANTIATE_TEST_SUITE_P(Names, HostileFolderNameTest, ::testing::ValuesIn(kHostileFolderNames));

}  // namespace
}  // namespace tradutor::app::test
