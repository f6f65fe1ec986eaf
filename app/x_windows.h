// Acting as the window system would, for tests of a program running in a
// child process under the same X display.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace tradutor::app::testing {

// Waits (for at most `limit`) until the process `pid` shows a top-level
// window, then asks the window to close, as a window manager's close button
// does (a WM_DELETE_WINDOW message). Returns whether a window was found.
bool close_window_of(pid_t pid, std::chrono::seconds limit);

}  // namespace tradutor::app::testing
