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

class MainWindow {
 public:
  // Builds the window in `interp`, where Tk has been initialised and nothing
  // has been built yet. The references are kept: `file_system` and
  // `contador_tarefas` must outlive this object. Throws TclError if Tk
  // refuses a step.
  MainWindow(Tcl_Interp* interp, FileSystem& file_system, TranslatorFactory make_translator,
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

  void abrir_selecionar_pasta();
  void quit();

  Tcl_Interp* interp_;
  Commands commands_;
  TextLog log_;
  TkFolderChooser chooser_;
  Context context_;
};

}  // namespace tradutor::app
