// How the program ends: "Sair", the window system's close, and a machine
// with no display. The last two run the program in a child process.
#include "app/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tk.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "app/testing/window_fixture.h"
#include "app/testing/x_windows.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace tradutor::app::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tradutor::test::ChildProcess;
using tradutor::test::sorted_names;
using tradutor::test::TempFolder;

// Long enough for a slow machine; only a guard against a hang.
constexpr std::chrono::seconds kPatience{60};

using QuitTest = WindowTest;

TEST_F(QuitTest, SairDestroysTheWindowSoTheEventLoopEnds) {
  const std::string log_before = log_text();
  ASSERT_EQ(Tk_GetNumMainWindows(), 1);
  choose(".menubar.menu_arquivo", 1);
  EXPECT_EQ(Tk_GetNumMainWindows(), 0);
  EXPECT_EQ(Tk_MainWindow(interp_), nullptr);
  if (Tk_GetNumMainWindows() == 0) Tk_MainLoop();  // returns at once
  EXPECT_THAT(sorted_names(folder_.path()), IsEmpty()) << "nothing is saved";
  EXPECT_EQ(log_before, kWelcomeText);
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
  ChildProcess child({TRADUTOR_WINDOW_DRIVER, "sair"}, {.unset = {}, .output = folder.path() / "output.txt"});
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

}  // namespace
}  // namespace tradutor::app::test
