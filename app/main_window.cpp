#include "app/main_window.h"

#include <tk.h>

#include <exception>
#include <utility>

#include "app/busy_look.h"
#include "app/info_dialogs.h"
#include "app/tcl_call.h"
#include "app/tcl_command.h"
#include "translation/batch_stopped.h"
#include "translation/folder_batch.h"

namespace tradutor::app {
namespace {

// The Tcl commands behind the menu entries.
const char* const kCommandAbrirSelecionarPasta = "::tradutor::abrir_selecionar_pasta";
const char* const kCommandQuit = "::tradutor::quit";
const char* const kCommandSobre = "::tradutor::sobre";
const char* const kCommandVersao = "::tradutor::versao";

struct Entry {
  const char* label;
  const char* command;
};

// Makes the menu `path` without a tear-off entry, hangs it in the menu bar
// as the cascade `label` and adds `entries` to it, each only a label and a
// command.
void add_menu(Tcl_Interp* interp, const char* path, const char* label,
              std::initializer_list<Entry> entries) {
  call(interp, {"menu", path, "-tearoff", 0});
  call(interp, {".menubar", "add", "cascade", "-label", label, "-menu", path});
  for (const Entry& entry : entries) {
    call(interp, {path, "add", "command", "-label", entry.label, "-command", entry.command});
  }
}

}  // namespace

MainWindow::Commands::Commands(Tcl_Interp* interp) : interp_(interp) { Tcl_Preserve(interp_); }

MainWindow::Commands::~Commands() {
  if (!Tcl_InterpDeleted(interp_)) {
    for (const char* name : names_) Tcl_DeleteCommand(interp_, name);
  }
  Tcl_Release(interp_);
}

void MainWindow::Commands::define(const char* name, std::function<void()> command) {
  names_.reserve(names_.size() + 1);
  define_command(interp_, name, std::move(command));
  names_.push_back(name);
}

MainWindow::MainWindow(Tcl_Interp* interp, FileSystem& file_system,
                       const TranslatorSource& translators, int& contador_tarefas)
    : interp_(interp),
      commands_(interp),
      log_(interp, ".process_text"),
      chooser_(interp),
      context_{log_, file_system, translators([this] { keep_alive(); }), contador_tarefas} {
  // The commands that start something do nothing while a batch runs: a
  // click queued before the entries were disabled, a script's invoke.
  commands_.define(kCommandAbrirSelecionarPasta, unless_busy([this] { abrir_selecionar_pasta(); }));
  commands_.define(kCommandQuit, [this] { quit(); });
  commands_.define(kCommandSobre, unless_busy([this] { sobre(interp_); }));
  commands_.define(kCommandVersao, unless_busy([this] { versao(interp_); }));

  // root. Closing it through the window system is "Sair".
  call(interp_, {"wm", "title", ".", "Tradução de Arquivos .srt"});
  call(interp_, {"wm", "geometry", ".", "720x460"});
  call(interp_, {"wm", "protocol", ".", "WM_DELETE_WINDOW", kCommandQuit});

  // menubar, menu_arquivo, menu_ajuda
  call(interp_, {"menu", ".menubar"});
  call(interp_, {".", "configure", "-menu", ".menubar"});
  add_menu(interp_, ".menubar.menu_arquivo", "Arquivo",
           {{"Escolher Pasta", kCommandAbrirSelecionarPasta}, {"Sair", kCommandQuit}});
  add_menu(interp_, ".menubar.menu_ajuda", "Ajuda",
           {{"Sobre", kCommandSobre}, {"Versão", kCommandVersao}});

  // process_text. The scroll bar is packed first, so that it keeps its strip
  // at the right edge when the window is smaller than the log asks to be.
  call(interp_, {"scrollbar", ".scrollbar", "-command", list_obj({".process_text", "yview"})});
  call(interp_, {"text", ".process_text", "-width", 460, "-height", 700, "-background", "black",
                 "-foreground", "white", "-font", list_obj({"Arial", 12}), "-yscrollcommand",
                 list_obj({".scrollbar", "set"})});
  call(interp_, {"pack", ".scrollbar", "-side", "right", "-fill", "y"});
  call(interp_, {"pack", ".process_text"});

  log_.append(kWelcomeText);
}

std::function<void()> MainWindow::unless_busy(std::function<void()> command) {
  return [this, command = std::move(command)] {
    if (!batch_running_) command();
  };
}

void MainWindow::abrir_selecionar_pasta() {
  // What ended the batch when it was neither its end nor the stop; it goes
  // on to the command's caller once the window is done with.
  std::exception_ptr unexpected_end;
  {
    batch_running_ = true;
    struct Running {
      bool& flag;
      ~Running() { flag = false; }
    } running{batch_running_};
    const BusyLook busy(
        interp_,
        {{".menubar.menu_arquivo", 0}, {".menubar.menu_ajuda", 0}, {".menubar.menu_ajuda", 1}});
    try {
      tradutor::abrir_selecionar_pasta(context_, chooser_);
    } catch (const BatchStopped&) {
      // Nothing to say: the window is closing (below), or is gone already.
    } catch (...) {
      unexpected_end = std::current_exception();
    }
  }
  // A close asked for during the batch, however the batch ended: the one
  // that stopped it, one that came after the hook's last call, or one that
  // came before the batch failed on its own.
  if (stop_requested_) quit();
  if (unexpected_end) std::rethrow_exception(unexpected_end);
}

// Destroying the root window ends Tk_MainLoop.
void MainWindow::quit() {
  if (batch_running_) {
    stop_requested_ = true;
    return;
  }
  if (Tk_MainWindow(interp_) != nullptr) call(interp_, {"destroy", "."});
}

void MainWindow::keep_alive() {
  // As Tcl's update does: every event that is pending, idle work included.
  while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
  }
  if (stop_requested_ || Tk_MainWindow(interp_) == nullptr) throw BatchStopped();
}

}  // namespace tradutor::app
