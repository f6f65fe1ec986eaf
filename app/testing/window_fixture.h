// WindowTest: each test gets a fresh interpreter with Tk and the program's
// real window, built with a real log on process_text, the real file system
// (files go in a temporary folder) behind a FaultyFileSystem that a test may
// arm, and a scripted translator. The batch runs on the window's worker
// thread; the helpers that choose "Escolher Pasta" run the event loop until
// its end has reached the window, as the program's loop would. The toolkit's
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
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/tcl_call.h"
#include "disk/real_file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/scripted_translator.h"
#include "testing/temp_folder.h"

namespace tradutor::app::test {

// The elements of the Tcl list `obj`, as UTF-8.
std::vector<std::string> list_of(Tcl_Interp* interp, Tcl_Obj* obj);

// The two ways a user closes the program: what Tk does when the window
// manager's close button sends WM_DELETE_WINDOW (on Windows, WM_CLOSE: the
// X or Alt+F4), and "Sair".
struct WindowClose {
  const char* name;
  std::function<void(Tcl_Interp*)> act;
};
void PrintTo(const WindowClose& close, std::ostream* out);
extern const WindowClose kWindowCloses[2];

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Where the window gets its translation clients, given the window's
  // stop: script_ unless a test puts the real client behind the window.
  virtual TranslatorFactory translators(const std::stop_token& /*stop*/) {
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
  // "Escolher Pasta", then the event loop until the batch has ended.
  void invoke_choose_folder() {
    start_choose_folder();
    wait_for_batch_end();
  }
  // "Escolher Pasta" alone: the batch goes on on the worker.
  void start_choose_folder() { choose(".menubar.menu_arquivo", 0); }
  // Runs the event loop until the batch's end has reached the window (a
  // test failure after a minute).
  void wait_for_batch_end();
  // Runs the event loop until `done` holds (a test failure after a minute):
  // whether it did.
  bool run_loop_until(const std::function<bool()>& done);

  // What the log shows.
  std::string log_text() { return run({".process_text", "get", "1.0", "end-1c"}); }
  // Every text inserted into the log from now on, also once it is gone.
  void record_what_is_logged();
  std::string logged();

  // The window is gone and with it every window of Tk.
  void expect_the_program_ended();

  // The recording folder dialog answers `folder` from now on.
  void answer_folder_dialog(const std::filesystem::path& folder);
  // Each call of the folder dialog / message box: its arguments.
  std::vector<std::vector<std::string>> folder_dialogs() { return calls("::folder_dialogs"); }
  std::vector<std::vector<std::string>> message_boxes() { return calls("::message_boxes"); }

  Tcl_Interp* interp_ = nullptr;
  tradutor::test::TempFolder folder_;
  RealFileSystem file_system_;
  // What the window works on: file_system_, with what a test arms before a
  // batch starts.
  tradutor::test::FaultyFileSystem disk_{file_system_};
  tradutor::test::Script script_;
  int contador_tarefas_ = 0;
  std::unique_ptr<MainWindow> window_;

 private:
  std::vector<std::vector<std::string>> calls(const char* variable);
};

}  // namespace tradutor::app::test
