#include "app/main_window.h"

#include <tk.h>

#include <string>
#include <utility>

#include "app/busy_look.h"
#include "app/info_dialogs.h"
#include "app/tcl_call.h"
#include "app/tcl_command.h"
#include "translation/folder_batch.h"
#include "translation/interfaces.h"
#include "translation/paths.h"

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
      context_{mailed_log_, file_system, translators(stop_.get_token()), contador_tarefas,
               stop_.get_token()} {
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

void MainWindow::MailedLog::append(std::string_view text) {
  mailbox_.post([&log = log_, text = std::string(text)] { log.append(text); });
}

void MainWindow::abrir_selecionar_pasta() {
  batch_running_ = true;
  try {
    busy_.emplace(interp_, std::vector<MenuEntry>{{".menubar.menu_arquivo", 0},
                                                  {".menubar.menu_ajuda", 0},
                                                  {".menubar.menu_ajuda", 1}});
  } catch (...) {
    batch_running_ = false;
    throw;
  }
  std::optional<std::filesystem::path> carpeta_origen;
  try {
    choosing_folder_ = true;
    carpeta_origen = ask_for_folder(chooser_);
    choosing_folder_ = false;
  } catch (...) {
    choosing_folder_ = false;
    end_batch();
    // A close asked for while the dialog was open, however the dialog ended.
    if (stop_.stop_requested()) destroy_window();
    throw;
  }
  if (!carpeta_origen || stop_.stop_requested() || Tk_MainWindow(interp_) == nullptr) {
    end_batch();
    if (stop_.stop_requested()) destroy_window();
    return;
  }
  try {
    worker_.start([this, folder = std::move(*carpeta_origen)] { run_batch(folder); });
  } catch (...) {
    end_batch();
    throw;
  }
}

void MainWindow::run_batch(const std::filesystem::path& carpeta_origen) noexcept {
  try {
    translate_folder(context_, carpeta_origen);
  } catch (const BatchStopped&) {
    // Nothing to say: the window is gone.
  } catch (...) {
    // What no file's failure explains (no memory left for a line of the
    // log, say): the batch ends with a line of its own, if it can.
    try {
      mailed_log_.append("Erro ao traduzir a pasta " + display_name(carpeta_origen) +
                         ": ocorreu um erro inesperado.\n\n");
    } catch (...) {
    }
  }
  try {
    mailbox_.post([this] { end_batch(); });
  } catch (...) {
  }
}

void MainWindow::end_batch() {
  busy_.reset();
  batch_running_ = false;
}

void MainWindow::quit() {
  if (batch_running_ && !stop_.stop_requested()) {
    stop_asked_at_ = std::chrono::steady_clock::now();
    stop_.request_stop();
  }
  // Tk's folder dialog runs its own event loop inside the command; the
  // window goes once it has returned (abrir_selecionar_pasta).
  if (choosing_folder_) return;
  destroy_window();
}

// Destroying the root window ends Tk_MainLoop.
void MainWindow::destroy_window() {
  if (Tk_MainWindow(interp_) != nullptr) call(interp_, {"destroy", "."});
}

bool MainWindow::end_batch_within(std::chrono::milliseconds grace) {
  if (!stop_.stop_requested()) {
    stop_asked_at_ = std::chrono::steady_clock::now();
    stop_.request_stop();
  }
  return worker_.wait_until(stop_asked_at_.value_or(std::chrono::steady_clock::now()) + grace);
}

}  // namespace tradutor::app
