#include "app/program.h"

#include <tk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "app/main_window.h"
#include "app/tcl_text.h"
#include "disk/real_file_system.h"

#ifdef _WIN32
#include "app/startup_failure.h"
#endif

namespace tradutor::app {
namespace {

class Interpreter {
 public:
  Interpreter() : interp_(Tcl_CreateInterp()) {}
  ~Interpreter() { Tcl_DeleteInterp(interp_); }
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  Tcl_Interp* get() const { return interp_; }

 private:
  Tcl_Interp* interp_;
};

int fail(std::string_view message, std::string_view detail) {
  std::cerr << message << "\nDetalhe: " << detail << std::endl;
#ifdef _WIN32
  show_startup_failure(message, detail);  // no console shows the lines above
#endif
  return 1;
}

// Tk_Init fails on Linux without a display; on Windows only when Tk's files are missing.
#ifdef _WIN32
constexpr const char* kNoWindow =
    "Não foi possível abrir a janela do programa: os arquivos do Tk não foram encontrados.";
#else
constexpr const char* kNoWindow =
    "Não foi possível abrir a janela do programa: nenhuma tela gráfica está disponível.";
#endif

std::string result_of(Tcl_Interp* interp) { return text_of(Tcl_GetObjResult(interp)); }

// How long a batch asked to stop by a close may take to end before the
// program ends without it.
constexpr std::chrono::milliseconds kStopGrace{500};

}  // namespace

int run_program(const char* argv0, const TranslatorSource& translators,
                const BeforeLoop& before_loop, const DiskWrapper& disk) {
  int contador_tarefas = 0;
  try {
    Tcl_FindExecutable(argv0);
    Interpreter interp;
    if (Tcl_Init(interp.get()) != TCL_OK) {
      return fail("Não foi possível iniciar o programa: os arquivos do Tcl não foram encontrados.",
                  result_of(interp.get()));
    }
    // As wish does: Tk names the window's class after the program
    // ("Tradutor_srt"), which desktops match to the program's entry.
    if (const char* executable = Tcl_GetNameOfExecutable(); executable != nullptr) {
      Tcl_SetVar2(interp.get(), "argv0", nullptr, executable, TCL_GLOBAL_ONLY);
    }
    if (Tk_Init(interp.get()) != TCL_OK) {
      return fail(kNoWindow, result_of(interp.get()));
    }
    RealFileSystem real_disk;
    FileSystem& file_system = disk ? disk(real_disk) : real_disk;
    MainWindow window(interp.get(), file_system, translators, contador_tarefas);
    if (before_loop) before_loop(interp.get());
    Tk_MainLoop();
    if (!window.end_batch_within(kStopGrace)) {
      // The worker is stuck in a system call (a disk that does not answer,
      // say). The program ends without it, and without tearing down anything
      // it may still use: no destructor runs from here on.
      std::cout.flush();
      std::cerr.flush();
      std::fflush(nullptr);
      std::_Exit(0);
    }
    return 0;
  } catch (const std::exception& error) {
    return fail("Não foi possível iniciar o programa.", error.what());
  }
}

}  // namespace tradutor::app
