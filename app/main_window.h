// MainWindow: the program's one window and what its menus do.
//
// Building it makes, in this order: the title and size of the root window
// "."; the menu bar with "Arquivo" (Escolher Pasta, Sair) and "Ajuda" (Sobre,
// Versão); the log process_text with its scroll bar at the right; then the
// welcome text in the log. The log is the window's only content: its requested
// size is far larger than the window, so in a window of any size the log and
// its scroll bar fill it.
//
// The menu entries run Tcl commands in the namespace ::tradutor that call
// back into this object, so it must outlive the window's use; they are
// removed when it goes.
//
// A batch runs inside its menu command, on the one thread, and keeps the
// window alive while it waits on the service: the translation clients call
// the window's keep-alive hook, which lets Tk handle every pending event
// (redraws, the window system's messages, the user's scrolling). Meanwhile
// BusyLook shows that a batch runs, and every command that would start
// something does nothing. Closing the window or "Sair" meanwhile stops the
// batch at the hook's next call (a BatchStopped through the core: no line,
// no output for the file under way), and then the window goes and the
// program ends. The window goes however the batch ends: also when it ends
// by an error of its own before the hook is called again (the folder dialog
// fails), which then goes on to the command's caller as before.
#pragma once

#include <tcl.h>

#include <functional>
#include <string_view>
#include <vector>

#include "app/text_log.h"
#include "app/tk_folder_chooser.h"
#include "translation/context.h"

namespace tradutor::app {

inline constexpr std::string_view kWelcomeText =
    "Bem-vindo!\nPara começar, selecione acima \"Arquivo -> Escolher Pasta\"\n\n";

// Makes the window's source of translation clients, given the hook they
// must call while they wait (GoogleTranslatorOptions::while_waiting).
using TranslatorSource = std::function<TranslatorFactory(WaitHook keep_alive)>;

class MainWindow {
 public:
  // Builds the window in `interp`, where Tk has been initialised and nothing
  // has been built yet; `translators` is called once, here. The references
  // are kept: `file_system` and `contador_tarefas` must outlive this object.
  // Throws TclError if Tk refuses a step.
  MainWindow(Tcl_Interp* interp, FileSystem& file_system, const TranslatorSource& translators,
             int& contador_tarefas);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The log on process_text.
  Log& log() { return log_; }

 private:
  // Keeps the interpreter's memory alive for as long as this object, and
  // removes the commands defined through it unless the interpreter is
  // already being deleted.
  class Commands {
   public:
    explicit Commands(Tcl_Interp* interp);
    ~Commands();
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;
    void define(const char* name, std::function<void()> command);

   private:
    Tcl_Interp* interp_;
    std::vector<const char*> names_;
  };

  // Runs the batch; its command is guarded by unless_busy.
  void abrir_selecionar_pasta();
  // "Sair" and the window system's close: the window goes now, or, during
  // a batch, once the batch has ended, however it ends.
  void quit();
  // The clients' wait hook. Throws BatchStopped once the window is to go.
  void keep_alive();
  // Runs `command` unless a batch runs.
  std::function<void()> unless_busy(std::function<void()> command);

  Tcl_Interp* interp_;
  bool batch_running_ = false;
  bool stop_requested_ = false;
  Commands commands_;
  TextLog log_;
  TkFolderChooser chooser_;
  Context context_;
};

}  // namespace tradutor::app
