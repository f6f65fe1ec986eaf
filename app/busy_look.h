// BusyLook: how the window looks while a batch runs. For as long as it lives,
// the menu entries that start a command ("Escolher Pasta", "Sobre", "Versão")
// are disabled and the busy cursor shows over the window; "Sair" stays
// enabled and the log can still be scrolled. Its end restores both, however
// the batch ended, and is silent when the window is already gone.
#pragma once

#include <tcl.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tradutor::app {

// The menu entries that start a command, as (menu, index).
struct MenuEntry {
  const char* menu;
  int index;
};

class BusyLook {
 public:
  // Throws TclError if Tk refuses a step; what was changed until then is
  // put back first.
  BusyLook(Tcl_Interp* interp, std::vector<MenuEntry> entries);
  ~BusyLook();
  BusyLook(const BusyLook&) = delete;
  BusyLook& operator=(const BusyLook&) = delete;

 private:
  void restore() noexcept;

  Tcl_Interp* interp_;
  std::vector<MenuEntry> entries_;
  std::size_t disabled_ = 0;  // how many of entries_, from the first
  // The windows whose cursor was changed, each with the cursor it had.
  std::vector<std::pair<const char*, std::string>> cursors_;
};

}  // namespace tradutor::app
