#include "app/program.h"

#include <tk.h>

#include <exception>
#include <iostream>
#include <string>

#include "app/main_window.h"
#include "app/tcl_text.h"
#include "translation/real_file_system.h"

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
  return 1;
}

std::string result_of(Tcl_Interp* interp) { return text_of(Tcl_GetObjResult(interp)); }

}  // namespace

int run_program(const char* argv0, const TranslatorSource& translators,
                const BeforeLoop& before_loop) {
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
      return fail(
          "Não foi possível abrir a janela do programa: nenhuma tela gráfica está disponível.",
          result_of(interp.get()));
    }
    RealFileSystem file_system;
    MainWindow window(interp.get(), file_system, translators, contador_tarefas);
    if (before_loop) before_loop(interp.get());
    Tk_MainLoop();
    return 0;
  } catch (const std::exception& error) {
    return fail("Não foi possível iniciar o programa.", error.what());
  }
}

}  // namespace tradutor::app
