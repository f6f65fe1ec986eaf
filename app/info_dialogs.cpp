#include "app/info_dialogs.h"

#include "app/tcl_call.h"

namespace tradutor::app {
namespace {

void show_information(Tcl_Interp* interp, std::string_view title, std::string_view message) {
  call(interp,
       {"tk_messageBox", "-icon", "info", "-type", "ok", "-title", title, "-message", message});
}

}  // namespace

void sobre(Tcl_Interp* interp) { show_information(interp, "Sobre", about_text); }

void versao(Tcl_Interp* interp) { show_information(interp, "Versão", version_text); }

}  // namespace tradutor::app
