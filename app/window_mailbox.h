// WindowMailbox: how another thread has work done on the window's thread.
//
// A piece of work posted from any thread is queued to the thread that made
// the mailbox (Tcl_ThreadQueueEvent, then Tcl_ThreadAlert to wake its event
// loop; Tcl is built threaded) and runs there, in the order posted, as soon
// as that thread's event loop takes it. The posting thread makes no other
// Tcl call. Work runs inside a noexcept event handler: whatever it throws is
// dropped there. Once the mailbox is closed (by close() or its end, on the
// window's thread), work still queued is dropped unrun and new work is
// dropped as it is posted.
#pragma once

#include <tcl.h>

#include <functional>
#include <memory>

namespace tradutor::app {

class WindowMailbox {
 public:
  // On the window's thread.
  WindowMailbox();
  ~WindowMailbox();
  WindowMailbox(const WindowMailbox&) = delete;
  WindowMailbox& operator=(const WindowMailbox&) = delete;

  // From any thread. Throws std::bad_alloc when the work cannot be queued.
  void post(std::function<void()> work);

  // On the window's thread.
  void close() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tradutor::app
