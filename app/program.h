// The desktop program from start to end: the task counter, Tcl and Tk, the
// main window, the event loop until the window is gone (by "Sair" or by the
// window system), and the exit status.
#pragma once

#include <tcl.h>

#include <functional>

#include "app/main_window.h"

namespace tradutor::app {

// Called once the window is built, just before the event loop starts. The
// program passes none; test drivers use it to act inside the running window.
using BeforeLoop = std::function<void(Tcl_Interp*)>;

// The disk the batches work on, given the real one: the program passes none
// (the real disk); test drivers put a double around it. What it returns
// lives as long as the call of run_program.
using DiskWrapper = std::function<FileSystem&(FileSystem& real_disk)>;

// Runs the program with `translators` as the source of translation clients
// (given the stop they watch), files on the real disks (or what `disk` puts
// around them). Returns the exit status: 0 once the window is closed; 1 when
// Tcl/Tk cannot start or no window can be opened (there is no display, say),
// with a Portuguese message on stderr. When the window was closed during a
// batch that does not end within half a second of the close, it does not
// return: the process ends there (status 0, the standard streams flushed, no
// destructor run).
int run_program(const char* argv0, const TranslatorSource& translators,
                const BeforeLoop& before_loop = {}, const DiskWrapper& disk = {});

}  // namespace tradutor::app
