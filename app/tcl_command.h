// Commands: C++ functions that Tcl calls, such as the menu entries' actions.
//
// Every command runs through one noexcept trampoline: an exception that
// escapes the function becomes the command's Tcl error result and never
// crosses Tcl's C frames.
#pragma once

#include <tcl.h>

#include <functional>

namespace tradutor::app {

// What a command does; it takes no arguments and gives no result.
using Command = std::function<void()>;

// Makes `name` (may be namespace-qualified) a Tcl command of `interp` that
// runs `command`. Tcl owns `command` from then on and drops it when the
// command is deleted, by Tcl_DeleteCommand or with the interpreter.
void define_command(Tcl_Interp* interp, const char* name, Command command);

}  // namespace tradutor::app
