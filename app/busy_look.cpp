#include "app/busy_look.h"

#include <utility>

#include "app/tcl_call.h"

namespace tradutor::app {
namespace {

// The window and the log, which has a cursor of its own; the scroll bar
// shows the window's.
const char* const kCursorWindows[] = {".", ".process_text"};

}  // namespace

BusyLook::BusyLook(Tcl_Interp* interp, std::vector<MenuEntry> entries)
    : interp_(interp), entries_(std::move(entries)) {
  try {
    for (const MenuEntry& entry : entries_) {
      call(interp_, {entry.menu, "entryconfigure", entry.index, "-state", "disabled"});
      ++disabled_;
    }
    for (const char* window : kCursorWindows) {
      std::string cursor = text_of(call(interp_, {window, "cget", "-cursor"}).get());
      call(interp_, {window, "configure", "-cursor", "watch"});
      cursors_.emplace_back(window, std::move(cursor));
    }
  } catch (...) {
    restore();
    throw;
  }
}

BusyLook::~BusyLook() { restore(); }

void BusyLook::restore() noexcept {
  // Once the window is gone there is nothing to restore.
  try {
    for (std::size_t i = 0; i < disabled_; ++i) {
      call(interp_, {entries_[i].menu, "entryconfigure", entries_[i].index, "-state", "normal"});
    }
    for (const auto& [window, cursor] : cursors_) {
      call(interp_, {window, "configure", "-cursor", cursor});
    }
  } catch (...) {
  }
  disabled_ = 0;
  cursors_.clear();
}

}  // namespace tradutor::app
