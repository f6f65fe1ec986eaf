// WindowTest: each test gets a fresh interpreter with Tk and the program's
// real window, built with a real log on process_text, the real file system
// (files go in a temporary folder) and a scripted translator. The toolkit's
// folder dialog and message box are replaced by procs that record how they
// were called: the folder dialog answers with what answer_folder_dialog set
// (nothing, that is a cancel, until then).
//
// The tests need a display: without one every test fails in SetUp and says
// so. scripts/test.sh runs them under xvfb-run.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/tcl_call.h"
#include "testing/scripted_translator.h"
#include "testing/temp_folder.h"
#include "translation/real_file_system.h"

namespace tradutor::app::test {

// The elements of the Tcl list `obj`, as UTF-8.
std::vector<std::string> list_of(Tcl_Interp* interp, Tcl_Obj* obj);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Where the window gets its translation clients, given the window's
  // keep-alive hook: script_ unless a test puts the real client behind the
  // window.
  virtual TranslatorFactory translators(const WaitHook& /*keep_alive*/) {
    return script_.factory();
  }

  // Runs the fixed script `script` and returns its result; a Tcl error
  // fails the test.
  std::string eval(const char* script);
  // Runs a command made of `words` and returns its result; a Tcl error
  // fails the test.
  std::string run(std::initializer_list<Word> words);
  int run_int(std::initializer_list<Word> words);

  // Chooses entry `index` of the menu `menu` as a user would, through the
  // entry's own command. A Tcl error (which the event loop would show in an
  // English dialog) fails the test.
  void choose(const char* menu, int index);
  void invoke_choose_folder() { choose(".menubar.menu_arquivo", 0); }

  // What the log shows.
  std::string log_text() { return run({".process_text", "get", "1.0", "end-1c"}); }

  // The recording folder dialog answers `folder` from now on.
  void answer_folder_dialog(const std::filesystem::path& folder);
  // Each call of the folder dialog / message box: its arguments.
  std::vector<std::vector<std::string>> folder_dialogs() { return calls("::folder_dialogs"); }
  std::vector<std::vector<std::string>> message_boxes() { return calls("::message_boxes"); }

  Tcl_Interp* interp_ = nullptr;
  tradutor::test::TempFolder folder_;
  RealFileSystem file_system_;
  tradutor::test::Script script_;
  int contador_tarefas_ = 0;
  std::unique_ptr<MainWindow> window_;

 private:
  std::vector<std::vector<std::string>> calls(const char* variable);
};

}  // namespace tradutor::app::test
