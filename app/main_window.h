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
// A batch runs on a worker thread of its own (BatchThread), so that the
// window's thread runs nothing that waits: "Escolher Pasta" shows the folder
// dialog on the window's thread, then starts the batch on the worker, which
// makes no Tcl call. Each text the batch appends reaches the log through the
// event loop (WindowMailbox), in order; so does the batch's end, however it
// ends. From the command's start to that end BusyLook shows that a batch
// runs, and the commands that would start something do nothing (one flag,
// on the window's thread). Closing the window or "Sair" meanwhile asks the
// batch to stop (Context::stop, which every wait of the worker watches) and
// the window goes at once; whoever ran the event loop then gives the worker
// a moment to end (end_batch_within), and ends the program without it when
// it does not. The counter belongs to the worker while a batch runs.
#pragma once

#include <tcl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/batch_thread.h"
#include "app/busy_look.h"
#include "app/text_log.h"
#include "app/tk_folder_chooser.h"
#include "app/window_mailbox.h"
#include "translation/interfaces.h"

namespace tradutor::app {

inline constexpr std::string_view kWelcomeText =
    "Bem-vindo!\nPara começar, selecione acima \"Arquivo -> Escolher Pasta\"\n\n";

// Makes the window's source of translation clients, given the stop they
// must watch while they wait (GoogleTranslatorOptions::stop).
using TranslatorSource = std::function<TranslatorFactory(std::stop_token stop)>;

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

  // Waits for a batch that runs to end, once the window is gone: asks it to
  // stop (if no close did yet) and waits until `grace` after the stop was
  // asked for. Whether no batch runs any more (its thread is then joined).
  bool end_batch_within(std::chrono::milliseconds grace);

  // Whether a batch runs: from "Escolher Pasta" to the end of the batch
  // reaching the window's thread.
  bool batch_running() const { return batch_running_; }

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

  // The worker's log: each text goes to the window's thread and is
  // appended there.
  class MailedLog : public Log {
   public:
    MailedLog(WindowMailbox& mailbox, Log& log) : mailbox_(mailbox), log_(log) {}
    void append(std::string_view text) override;

   private:
    WindowMailbox& mailbox_;
    Log& log_;
  };

  // The folder dialog, then the batch on the worker; guarded by unless_busy.
  void abrir_selecionar_pasta();
  // The batch, on the worker. Catches everything.
  void run_batch(const std::filesystem::path& carpeta_origen) noexcept;
  // On the window's thread, once the batch has ended (or did not start).
  void end_batch();
  // "Sair" and the window system's close: the window goes now (once the
  // folder dialog has returned, if it is open), and a batch that runs is
  // asked to stop.
  void quit();
  void destroy_window();
  // Runs `command` unless a batch runs.
  std::function<void()> unless_busy(std::function<void()> command);

  Tcl_Interp* interp_;
  bool batch_running_ = false;
  bool choosing_folder_ = false;
  std::stop_source stop_;
  std::optional<std::chrono::steady_clock::time_point> stop_asked_at_;
  Commands commands_;
  TextLog log_;
  TkFolderChooser chooser_;
  std::optional<BusyLook> busy_;
  // Closed before the log goes: work still queued is dropped.
  WindowMailbox mailbox_;
  MailedLog mailed_log_{mailbox_, log_};
  Context context_;
  // Last: its end waits for the worker, which uses everything above.
  BatchThread worker_;
};

}  // namespace tradutor::app
