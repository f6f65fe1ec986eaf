// The window as the user first sees it.
#include "app/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/testing/window_fixture.h"

namespace tradutor::app::test {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

using MainWindowTest = WindowTest;

// The options of `configure` output that differ from their defaults, as
// name -> value. Synonym entries ({-bg -background}) are left out.
std::map<std::string, std::string> changed_options(Tcl_Interp* interp,
                                                   const TclObj& configuration) {
  std::map<std::string, std::string> changed;
  int count = 0;
  Tcl_Obj** elements = nullptr;
  EXPECT_EQ(Tcl_ListObjGetElements(interp, configuration.get(), &count, &elements), TCL_OK);
  for (int i = 0; i < count; ++i) {
    const std::vector<std::string> option = list_of(interp, elements[i]);
    if (option.size() == 5 && option[3] != option[4]) changed[option[0]] = option[4];
  }
  return changed;
}

TEST_F(MainWindowTest, RootIsTitledSizedAndResizable) {
  eval("update");
  EXPECT_EQ(run({"wm", "title", "."}), "Tradução de Arquivos .srt");
  EXPECT_THAT(run({"wm", "geometry", "."}), ::testing::StartsWith("720x460+"));
  EXPECT_EQ(run_int({"winfo", "width", "."}), 720);
  EXPECT_EQ(run_int({"winfo", "height", "."}), 460);
  EXPECT_EQ(run({"wm", "resizable", "."}), "1 1");
  // The window system's close is "Sair", which also stops a batch under way.
  EXPECT_EQ(run({"wm", "protocol", ".", "WM_DELETE_WINDOW"}),
            run({".menubar.menu_arquivo", "entrycget", 1, "-command"}));
}

TEST_F(MainWindowTest, MenuBarHoldsArquivoThenAjuda) {
  ASSERT_EQ(run({".", "cget", "-menu"}), ".menubar");
  std::vector<std::pair<std::string, std::string>> cascades;
  const int last = run_int({".menubar", "index", "end"});
  for (int i = 0; i <= last; ++i) {
    const std::string type = run({".menubar", "type", i});
    if (type == "tearoff") continue;  // never shown in a menu bar
    EXPECT_EQ(type, "cascade");
    cascades.emplace_back(run({".menubar", "entrycget", i, "-label"}),
                          run({".menubar", "entrycget", i, "-menu"}));
    EXPECT_THAT(changed_options(interp_, call(interp_, {".menubar", "entryconfigure", i})),
                UnorderedElementsAre(Pair("-label", ::testing::_), Pair("-menu", ::testing::_)));
  }
  EXPECT_THAT(cascades, ElementsAre(Pair("Arquivo", ".menubar.menu_arquivo"),
                                    Pair("Ajuda", ".menubar.menu_ajuda")));
}

TEST_F(MainWindowTest, MenusHaveTheirEntriesInOrderEachOnlyALabelAndACommand) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> menus = {
      {".menubar.menu_arquivo", {"Escolher Pasta", "Sair"}},
      {".menubar.menu_ajuda", {"Sobre", "Versão"}},
  };
  for (const auto& [menu, labels] : menus) {
    SCOPED_TRACE(menu);
    EXPECT_EQ(run({menu, "cget", "-tearoff"}), "0");
    std::vector<std::string> shown;
    const int last = run_int({menu, "index", "end"});
    for (int i = 0; i <= last; ++i) {
      EXPECT_EQ(run({menu, "type", i}), "command");
      shown.push_back(run({menu, "entrycget", i, "-label"}));
      EXPECT_NE(run({menu, "entrycget", i, "-command"}), "");
      const auto changed = changed_options(interp_, call(interp_, {menu, "entryconfigure", i}));
      EXPECT_THAT(changed, UnorderedElementsAre(Pair("-label", ::testing::_),
                                                Pair("-command", ::testing::_)));
    }
    EXPECT_EQ(shown, labels);
  }
}

TEST_F(MainWindowTest, ProcessTextHasItsSettingsAndNoOthers) {
  const auto changed = changed_options(interp_, call(interp_, {".process_text", "configure"}));
  EXPECT_THAT(changed, UnorderedElementsAre(Pair("-width", "460"), Pair("-height", "700"),
                                            Pair("-background", "black"),
                                            Pair("-foreground", "white"), Pair("-font", "Arial 12"),
                                            Pair("-yscrollcommand", ".scrollbar set")));
  EXPECT_EQ(run({".process_text", "cget", "-state"}), "normal");
  EXPECT_EQ(run({"winfo", "class", ".process_text"}), "Text");
  // Arial itself, or the metric-compatible Liberation Sans that fontconfig
  // puts in its place on Linux.
  const std::string font = run({".process_text", "cget", "-font"});
  EXPECT_THAT(run({"font", "actual", font, "-family"}), AnyOf("Arial", "Liberation Sans"));
  EXPECT_EQ(run({"font", "actual", font, "-size"}), "12");
  // Placed with the default packing: at the top, neither filling nor expanding.
  EXPECT_EQ(run({"pack", "info", ".process_text"}),
            "-in . -anchor center -expand 0 -fill none -ipadx 0 -ipady 0 -padx 0 -pady 0 "
            "-side top");
}

TEST_F(MainWindowTest, ScrollBarDrivesTheLog) {
  EXPECT_EQ(run({"winfo", "class", ".scrollbar"}), "Scrollbar");
  EXPECT_EQ(run({".scrollbar", "cget", "-orient"}), "vertical");
  EXPECT_EQ(run({".scrollbar", "cget", "-command"}), ".process_text yview");
  for (int i = 0; i < 300; ++i) window_->log().append("linha\n");
  eval("update");
  EXPECT_EQ(run({".scrollbar", "get"}), run({".process_text", "yview"}));
  eval("eval [.scrollbar cget -command] moveto 0.5; update");
  EXPECT_EQ(run({".scrollbar", "get"}), run({".process_text", "yview"}));
  EXPECT_NE(run({".process_text", "index", "@0,0"}), "1.0");
}

class FillTest : public WindowTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// In the window of 720 by 460, and in any size the user gives it, the log
// and its scroll bar at the right edge fill the window.
TEST_P(FillTest, LogAndScrollBarFillTheWindow) {
  const auto [width, height] = GetParam();
  if (width != 720 || height != 460) {
    run({"wm", "geometry", ".", std::to_string(width) + "x" + std::to_string(height)});
  }
  eval("update");
  ASSERT_EQ(run_int({"winfo", "width", "."}), width);
  ASSERT_EQ(run_int({"winfo", "height", "."}), height);
  const auto box = [this](const char* window) {
    return std::vector<int>{run_int({"winfo", "x", window}), run_int({"winfo", "y", window}),
                            run_int({"winfo", "width", window}),
                            run_int({"winfo", "height", window})};
  };
  const std::vector<int> bar = box(".scrollbar");
  EXPECT_EQ(run({"winfo", "viewable", ".scrollbar"}), "1");
  EXPECT_GT(bar[2], 5);
  EXPECT_EQ(bar[0] + bar[2], width) << "the scroll bar is at the right edge";
  EXPECT_EQ(bar[1], 0);
  EXPECT_EQ(bar[3], height);
  EXPECT_EQ(run({"winfo", "viewable", ".process_text"}), "1");
  EXPECT_EQ(box(".process_text"), (std::vector<int>{0, 0, bar[0], height}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FillTest,
                         ::testing::Values(std::pair{720, 460}, std::pair{1000, 700},
                                           std::pair{400, 300}));

TEST_F(MainWindowTest, LogHoldsExactlyTheWelcomeText) {
  EXPECT_EQ(log_text(),
            "Bem-vindo!\nPara começar, selecione acima \"Arquivo -> Escolher Pasta\"\n\n");
  // The next line appended begins after the empty third line.
  window_->log().append("próxima");
  EXPECT_EQ(run({".process_text", "get", "4.0", "4.end"}), "próxima");
  EXPECT_EQ(contador_tarefas_, 0);
}

}  // namespace
}  // namespace tradutor::app::test
