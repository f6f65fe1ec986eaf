#include "app/testing/window_fixture.h"

#include <tk.h>

#include <chrono>

#include "app/tcl_text.h"

namespace tradutor::app::test {
namespace {

// Stand-ins for the toolkit's dialogs, and a catcher for errors that the
// event loop would otherwise show in a dialog.
const char* const kRecorders = R"tcl(
  set ::folder_answer {}
  set ::folder_dialogs {}
  proc tk_chooseDirectory {args} {
    lappend ::folder_dialogs $args
    return $::folder_answer
  }
  set ::message_boxes {}
  proc tk_messageBox {args} {
    lappend ::message_boxes $args
    return ok
  }
  set ::background_errors {}
  proc bgerror {message} { lappend ::background_errors "$message: $::errorInfo" }
)tcl";

std::string result_of(Tcl_Interp* interp) { return text_of(Tcl_GetObjResult(interp)); }

}  // namespace

void PrintTo(const WindowClose& close, std::ostream* out) { *out << close.name; }

const WindowClose kWindowCloses[2] = {
    {"WindowSystemClose",
     [](Tcl_Interp* interp) {
       const TclObj handler = call(interp, {"wm", "protocol", ".", "WM_DELETE_WINDOW"});
       if (Tcl_EvalObjEx(interp, handler.get(), TCL_EVAL_GLOBAL) != TCL_OK) {
         ADD_FAILURE() << text_of(Tcl_GetObjResult(interp));
       }
     }},
    {"Sair",
     [](Tcl_Interp* interp) {
       call(interp, {".menubar.menu_arquivo", "invoke", 1});
     }},
};

std::vector<std::string> list_of(Tcl_Interp* interp, Tcl_Obj* obj) {
  int count = 0;
  Tcl_Obj** elements = nullptr;
  if (Tcl_ListObjGetElements(interp, obj, &count, &elements) != TCL_OK) {
    ADD_FAILURE() << "not a Tcl list: " << result_of(interp);
    return {};
  }
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(text_of(elements[i]));
  return texts;
}

void WindowTest::SetUp() {
  Tcl_FindExecutable(nullptr);
  interp_ = Tcl_CreateInterp();
  ASSERT_EQ(Tcl_Init(interp_), TCL_OK) << result_of(interp_);
  ASSERT_EQ(Tk_Init(interp_), TCL_OK)
      << "Tk could not open a window: " << result_of(interp_)
      << "\nThe window's tests need a display; run them under xvfb-run, as scripts/test.sh does.";
  window_ = std::make_unique<MainWindow>(
      interp_, disk_, [this](const std::stop_token& stop) { return translators(stop); },
      contador_tarefas_);
  eval(kRecorders);
  // What the event loop does first in the program: Tk's own idle work of
  // start-up (ttk's theme), which would otherwise run, in a test that
  // destroys the window early, once the window is gone.
  eval("update idletasks");
}

void WindowTest::TearDown() {
  if (interp_ == nullptr) return;
  if (window_ != nullptr) {
    Tcl_Obj* errors = Tcl_GetVar2Ex(interp_, "::background_errors", nullptr, TCL_GLOBAL_ONLY);
    if (errors != nullptr) {
      EXPECT_EQ(list_of(interp_, errors), std::vector<std::string>{})
          << "errors that the event loop would show in a dialog";
    }
  }
  window_.reset();
  Tcl_DeleteInterp(interp_);
}

std::string WindowTest::eval(const char* script) {
  if (Tcl_EvalEx(interp_, script, -1, TCL_EVAL_GLOBAL) != TCL_OK) {
    ADD_FAILURE() << "Tcl error: " << result_of(interp_) << "\nin: " << script;
  }
  return result_of(interp_);
}

std::string WindowTest::run(std::initializer_list<Word> words) {
  try {
    return text_of(call(interp_, words).get());
  } catch (const TclError& error) {
    ADD_FAILURE() << "Tcl error: " << error.what();
    return {};
  }
}

int WindowTest::run_int(std::initializer_list<Word> words) {
  try {
    const TclObj result = call(interp_, words);
    int value = 0;
    if (Tcl_GetIntFromObj(interp_, result.get(), &value) != TCL_OK) {
      ADD_FAILURE() << "not a number: " << result_of(interp_);
    }
    return value;
  } catch (const TclError& error) {
    ADD_FAILURE() << "Tcl error: " << error.what();
    return 0;
  }
}

void WindowTest::choose(const char* menu, int index) {
  try {
    call(interp_, {menu, "invoke", index});
  } catch (const TclError& error) {
    ADD_FAILURE() << "the menu entry " << menu << " " << index << " failed: " << error.what();
  }
}

void WindowTest::record_what_is_logged() {
  eval(R"tcl(
    set ::log_commands {}
    proc ::on_log {command op} { lappend ::log_commands $command }
    trace add execution .process_text enter ::on_log
  )tcl");
}

std::string WindowTest::logged() {
  return eval(R"tcl(
    join [lmap c $::log_commands {
      expr {[lindex $c 1] eq "insert" ? [lindex $c 3] : ""}
    }] ""
  )tcl");
}

void WindowTest::expect_the_program_ended() {
  EXPECT_EQ(Tk_MainWindow(interp_), nullptr) << "the window is still there";
  EXPECT_EQ(Tk_GetNumMainWindows(), 0);
  if (Tk_GetNumMainWindows() == 0) Tk_MainLoop();  // returns at once
}

bool WindowTest::run_loop_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Wakes the loop now and then, should nothing else come.
  Tcl_TimerToken tick = nullptr;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      ADD_FAILURE() << "waited a minute in the event loop";
      return false;
    }
    tick = Tcl_CreateTimerHandler(
        10, [](ClientData) noexcept {}, nullptr);
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
    Tcl_DeleteTimerHandler(tick);
  }
  return true;
}

void WindowTest::wait_for_batch_end() {
  if (!run_loop_until([this] { return !window_->batch_running(); })) {
    ADD_FAILURE() << "the batch did not end";
  }
}

void WindowTest::answer_folder_dialog(const std::filesystem::path& folder) {
  ASSERT_NE(Tcl_SetVar2Ex(interp_, "::folder_answer", nullptr, path_obj(folder).get(),
                          TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG),
            nullptr)
      << result_of(interp_);
}

std::vector<std::vector<std::string>> WindowTest::calls(const char* variable) {
  Tcl_Obj* value = Tcl_GetVar2Ex(interp_, variable, nullptr, TCL_GLOBAL_ONLY);
  if (value == nullptr) {
    ADD_FAILURE() << "no variable " << variable;
    return {};
  }
  std::vector<std::vector<std::string>> all;
  int count = 0;
  Tcl_Obj** elements = nullptr;
  if (Tcl_ListObjGetElements(interp_, value, &count, &elements) != TCL_OK) {
    ADD_FAILURE() << result_of(interp_);
    return {};
  }
  for (int i = 0; i < count; ++i) all.push_back(list_of(interp_, elements[i]));
  return all;
}

}  // namespace tradutor::app::test
