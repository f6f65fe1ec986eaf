#include "app/tcl_command.h"

#include <exception>
#include <memory>
#include <string>

#include "app/tcl_text.h"

namespace tradutor::app {
namespace {

void set_error(Tcl_Interp* interp, const char* what) noexcept {
  try {
    Tcl_SetObjResult(interp, text_obj(std::string("Erro inesperado: ") + what).get());
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("Erro inesperado.", -1));
  }
}

int run_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) noexcept {
  if (objc != 1) {
    Tcl_WrongNumArgs(interp, 1, objv, nullptr);
    return TCL_ERROR;
  }
  try {
    (*static_cast<Command*>(data))();
    return TCL_OK;
  } catch (const std::exception& error) {
    set_error(interp, error.what());
  } catch (...) {
    set_error(interp, "exceção desconhecida");
  }
  return TCL_ERROR;
}

void delete_command(ClientData data) noexcept { delete static_cast<Command*>(data); }

}  // namespace

void define_command(Tcl_Interp* interp, const char* name, Command command) {
  // Tcl owns the command from here on and deletes it with delete_command.
  auto owned = std::make_unique<Command>(std::move(command));
  Tcl_CreateObjCommand(interp, name, run_command, owned.release(), delete_command);
}

}  // namespace tradutor::app
