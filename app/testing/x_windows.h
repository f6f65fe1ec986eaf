// Acting as the window system would, for tests of a program running in a
// child process under the same X display.
#pragma once

#include <chrono>
#include <string>

namespace tradutor::app::test {

// Waits (for at most `limit`) until a top-level window whose class hint has
// the instance name `instance` (Tk uses the program's file name) is shown,
// then asks it to close, as a window manager's close button does (a
// WM_DELETE_WINDOW message). Returns whether such a window was found.
bool close_window_of(const std::string& instance, std::chrono::seconds limit);

}  // namespace tradutor::app::test
