// How the program ends: "Sair", the window system's close (also during a
// batch), and a machine with no display. All but the first run the program
// in a child process.
#include "app/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/window_fixture.h"
#include "app/testing/x_windows.h"
#include "testing/child_process.h"
#include "testing/folder_snapshot.h"
#include "testing/service/fake_translation.h"
#include "testing/temp_folder.h"

namespace tradutor::app::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tradutor::test::ChildProcess;
using tradutor::test::sorted_names;
using tradutor::test::TempFolder;

// Long enough for a slow machine; only a guard against a hang.
constexpr std::chrono::seconds kPatience{60};

using QuitTest = WindowTest;

TEST_F(QuitTest, SairDestroysTheWindowSoTheEventLoopEnds) {
  record_what_is_logged();
  ASSERT_EQ(Tk_GetNumMainWindows(), 1);
  // Whatever Sair might save, in the working folder or the user's home,
  // would land in the test's empty folder.
  const fs::path working_folder = fs::current_path();
  const char* home = std::getenv("HOME");
  const std::string home_before = home != nullptr ? home : "";
  fs::current_path(folder_.path());
  setenv("HOME", folder_.path().c_str(), 1);

  choose(".menubar.menu_arquivo", 1);

  fs::current_path(working_folder);
  setenv("HOME", home_before.c_str(), 1);
  EXPECT_EQ(Tk_GetNumMainWindows(), 0);
  EXPECT_EQ(Tk_MainWindow(interp_), nullptr);
  if (Tk_GetNumMainWindows() == 0) Tk_MainLoop();  // returns at once
  EXPECT_THAT(sorted_names(folder_.path()), IsEmpty()) << "nothing is saved";
  EXPECT_EQ(logged(), "") << "nothing is said";
}

// The executables that go through run_program: the program itself, and the
// test driver (told to choose "Sair" once it runs).
struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> arguments;
};
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class ProgramTest : public ::testing::TestWithParam<Program> {
 protected:
  TempFolder folder_;
};

TEST_P(ProgramTest, WithoutADisplayItSaysSoInPortugueseAndFails) {
  std::vector<std::string> argv = {GetParam().path};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  ChildProcess child(
      argv, {.unset = {"DISPLAY", "WAYLAND_DISPLAY"}, .output = folder_.path() / "output.txt"});
  const auto status = child.wait(kPatience);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 1) << child.output();
  EXPECT_THAT(child.output(),
              HasSubstr("Não foi possível abrir a janela do programa: nenhuma tela gráfica está "
                        "disponível."));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest,
                         ::testing::Values(Program{"tradutor_srt", TRADUTOR_SRT, {}},
                                           Program{"driver", TRADUTOR_WINDOW_DRIVER, {"sair"}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ProgramExitTest, SairEndsTheProgramWithStatusZero) {
  TempFolder folder;
  ChildProcess child({TRADUTOR_WINDOW_DRIVER, "sair"},
                     {.unset = {}, .output = folder.path() / "output.txt"});
  const auto status = child.wait(kPatience);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << child.output();
  EXPECT_EQ(child.output(), "");
}

TEST(ProgramExitTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  TempFolder folder;
  ChildProcess child({TRADUTOR_SRT}, {.unset = {}, .output = folder.path() / "output.txt"});
  // Tk names the window's class after the program: "tradutor_srt", "Tradutor_srt".
  ASSERT_TRUE(close_window_of("tradutor_srt", kPatience))
      << "no window of the program appeared: " << child.output();
  const auto status = child.wait(kPatience);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << child.output();
  EXPECT_EQ(child.output(), "");
}

// The window system's close while a batch waits on a service that holds the
// second file's answer until the program ends: the program ends at once,
// with the first file's output alone.
TEST(ProgramExitTest, ClosingTheWindowMidBatchEndsTheProgramWithOnlyCompleteOutputs) {
  TempFolder folder;
  const std::filesystem::path subtitles = folder.path() / "legendas";
  std::filesystem::create_directory(subtitles);
  const std::string source = "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n";
  for (const char* name : {"a.srt", "b.srt", "c.srt", "d.srt"}) {
    folder.write(std::string("legendas/") + name, source);
  }
  const auto before = tradutor::test::snapshot(subtitles);
  // Under a name of its own, so that no other test's window is closed
  // instead (Tk names the window after the program's file).
  const std::filesystem::path driver = folder.path() / "driver_closed_mid_batch";
  std::filesystem::create_symlink(TRADUTOR_WINDOW_DRIVER, driver);
  // The first answer is let go; the second is held, so the close comes
  // while the second file is under way.
  const std::filesystem::path releases = folder.path() / "releases";
  std::filesystem::create_directory(releases);
  folder.write("releases/1", "");
  ChildProcess child(
      {driver.string(), "traduzir-servico", subtitles.string(), "0", releases.string()},
      {.unset = {}, .output = folder.path() / "output.txt"});
  const auto outputs = [&] {
    tradutor::test::NewFiles added;
    for (const auto& entry : std::filesystem::directory_iterator(subtitles)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".pt.srt")) {
        added[name] = tradutor::test::fake_output(source);
      }
    }
    return added;
  };
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (outputs().empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(outputs().empty()) << "no file was translated: " << child.output();

  ASSERT_TRUE(close_window_of("driver_closed_mid_batch", kPatience));
  const auto status = child.wait(kPatience);

  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << child.output();
  const auto added = outputs();
  EXPECT_EQ(added.size(), 1u) << "the batch stopped in the second file";
  EXPECT_EQ(tradutor::test::unexpected_changes(before, tradutor::test::snapshot(subtitles), added),
            "");
  EXPECT_THAT(child.output(), ::testing::Not(HasSubstr("Erro"))) << "nothing is said of the stop";
}

// The window system's close while the one source of the folder takes a
// minute to open, as on a network share whose server went away: the program
// ends within a second of the close, without waiting for the open, and
// writes nothing.
TEST(ProgramExitTest, ClosingTheWindowWhileASourceOpensEndsTheProgramWithinASecond) {
  TempFolder folder;
  const fs::path subtitles = folder.path() / "legendas";
  fs::create_directory(subtitles);
  folder.write("legendas/a.srt", "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n");
  const auto before = tradutor::test::snapshot(subtitles);
  const fs::path driver = folder.path() / "driver_closed_opening";
  fs::create_symlink(TRADUTOR_WINDOW_DRIVER, driver);
  ChildProcess child({driver.string(), "traduzir-lento", subtitles.string(), "60000"},
                     {.unset = {}, .output = folder.path() / "output.txt"});
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (child.output().find("slow disk: opening a.srt") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_THAT(child.output(), HasSubstr("slow disk: opening a.srt")) << "the batch never began";

  ASSERT_TRUE(close_window_of("driver_closed_opening", kPatience));
  const auto closed_at = std::chrono::steady_clock::now();
  const auto status = child.wait(kPatience);
  const auto ended_at = std::chrono::steady_clock::now();

  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << child.output();
  EXPECT_LT(ended_at - closed_at, std::chrono::seconds(1)) << "the program waited for the open";
  EXPECT_EQ(tradutor::test::unexpected_changes(before, tradutor::test::snapshot(subtitles)), "");
}

// The window system's close while the first file's name resolution is never
// answered (testing/service/slow_resolver.h, linked into the driver): the program
// ends, and does not wait for the name first.
TEST(ProgramExitTest, ClosingTheWindowDuringANameResolutionEndsTheProgram) {
  TempFolder folder;
  const std::filesystem::path subtitles = folder.path() / "legendas";
  std::filesystem::create_directory(subtitles);
  folder.write("legendas/a.srt", "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n");
  const auto before = tradutor::test::snapshot(subtitles);
  const std::filesystem::path driver = folder.path() / "driver_closed_resolving";
  std::filesystem::create_symlink(TRADUTOR_WINDOW_DRIVER, driver);
  ChildProcess child(
      {driver.string(), "traduzir-servico", subtitles.string(), "0", "-", "held.slow.test"},
      {.unset = {}, .output = folder.path() / "output.txt"});
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (child.output().find("slow resolver: holding held.slow.test") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_THAT(child.output(), HasSubstr("slow resolver: holding")) << "the batch never began";

  ASSERT_TRUE(close_window_of("driver_closed_resolving", kPatience));
  const auto status = child.wait(kPatience);

  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << child.output();
  EXPECT_THAT(child.output(), ::testing::Not(HasSubstr("slow resolver: answering")))
      << "the program waited for the name";
  EXPECT_THAT(child.output(), ::testing::Not(HasSubstr("request 1:")));
  EXPECT_EQ(tradutor::test::unexpected_changes(before, tradutor::test::snapshot(subtitles)), "");
}

}  // namespace
}  // namespace tradutor::app::test
