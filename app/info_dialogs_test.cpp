// "Ajuda -> Sobre" and "Ajuda -> Versão".
#include "app/info_dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/testing/window_fixture.h"

namespace tradutor::app::test {
namespace {

using ::testing::MatchesRegex;

// The version is the project's own, as CMake's project() gives it to this
// test, so that a new version needs no change here.
TEST(InfoTextsTest, VersionTextGivesVersionAuthorAndDownloadAddress) {
  const std::string version = TRADUTOR_PROJECT_VERSION;
  EXPECT_THAT(version, MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
  EXPECT_EQ(about_text, "Aplicativo para tradução de arquivos .srt");
  EXPECT_EQ(version_text, "Versão " + version +
                              "\nDesenvolvido por Ravelo Quintesso\n"
                              "Para baixar, acesse: " +
                              TRADUTOR_DOWNLOAD_URL);
  EXPECT_STRNE(TRADUTOR_DOWNLOAD_URL, "");
}

struct DialogCase {
  int entry;  // in the "Ajuda" menu
  const char* title;
  std::string_view message;
};
void PrintTo(const DialogCase& dialog, std::ostream* out) { *out << dialog.title; }

class InfoDialogTest : public WindowTest, public ::testing::WithParamInterface<DialogCase> {};

// The options of one recorded tk_messageBox call.
std::map<std::string, std::string> options(const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> named;
  EXPECT_EQ(arguments.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) named[arguments[i]] = arguments[i + 1];
  return named;
}

TEST_P(InfoDialogTest, ShowsItsInformationBoxEveryTimeAndLeavesTheLogAlone) {
  const DialogCase& dialog = GetParam();
  const std::map<std::string, std::string> expected = {{"-icon", "info"},
                                                       {"-type", "ok"},
                                                       {"-title", dialog.title},
                                                       {"-message", std::string(dialog.message)}};
  for (int time = 1; time <= 3; ++time) {
    choose(".menubar.menu_ajuda", dialog.entry);
    const auto boxes = message_boxes();
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(time));
    EXPECT_EQ(options(boxes.back()), expected);
  }
  EXPECT_EQ(log_text(), kWelcomeText);
  EXPECT_EQ(contador_tarefas_, 0);
  EXPECT_TRUE(folder_dialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(Ajuda, InfoDialogTest,
                         ::testing::Values(DialogCase{0, "Sobre", about_text},
                                           DialogCase{1, "Versão", version_text}),
                         [](const auto& test) {
                           return test.param.entry == 0 ? "Sobre" : "Versao";
                         });

// After a batch has counted tasks, the dialogs still change nothing.
TEST_F(WindowTest, DialogsAfterABatchLeaveLogAndCounterAsTheyAre) {
  folder_.write("Filme.srt", "1\n00:00:01,000 --> 00:00:02,000\nOi\n");
  answer_folder_dialog(folder_.path());
  invoke_choose_folder();
  ASSERT_EQ(contador_tarefas_, 1);
  const std::string log = log_text();
  choose(".menubar.menu_ajuda", 0);
  choose(".menubar.menu_ajuda", 1);
  EXPECT_EQ(message_boxes().size(), 2u);
  EXPECT_EQ(log_text(), log);
  EXPECT_EQ(contador_tarefas_, 1);
}

}  // namespace
}  // namespace tradutor::app::test
