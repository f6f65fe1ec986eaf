#include "app/window_mailbox.h"

#include <mutex>
#include <new>
#include <utility>

namespace tradutor::app {

struct WindowMailbox::State {
  std::mutex mutex;
  Tcl_ThreadId window_thread = Tcl_GetCurrentThread();
  bool open = true;  // written on the window's thread, under the mutex
};

namespace {

// One piece of work on Tcl's event queue. Tcl allocates the header's memory
// (ckalloc) and frees it once the event is handled or deleted; what the
// work owns is freed before that, by whoever takes the event off the queue.
struct MailEvent {
  Tcl_Event header;
  std::function<void()>* work;  // owned
  const void* mailbox;          // only compared, never followed
};

int run_mail(Tcl_Event* event, int /*flags*/) noexcept {
  auto* mail = reinterpret_cast<MailEvent*>(event);
  const std::unique_ptr<std::function<void()>> work(mail->work);
  mail->work = nullptr;
  try {
    (*work)();
  } catch (...) {
  }
  return 1;  // handled: Tcl frees the event
}

// Tcl_DeleteEvents' filter: the mail of one mailbox.
int drop_mail_of(Tcl_Event* event, ClientData mailbox) noexcept {
  // Tcl_DeleteEvents calls this for every event of the thread's queue.
  if (event->proc != &run_mail) return 0;
  auto* mail = reinterpret_cast<MailEvent*>(event);
  if (mail->mailbox != mailbox) return 0;
  delete mail->work;
  mail->work = nullptr;
  return 1;
}

}  // namespace

WindowMailbox::WindowMailbox() : state_(std::make_unique<State>()) {}

WindowMailbox::~WindowMailbox() { close(); }

void WindowMailbox::post(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  const std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->open) return;
  auto* mail = static_cast<MailEvent*>(static_cast<void*>(Tcl_AttemptAlloc(sizeof(MailEvent))));
  if (mail == nullptr) throw std::bad_alloc();
  mail->header.proc = &run_mail;
  mail->header.nextPtr = nullptr;
  mail->work = owned.release();
  mail->mailbox = state_.get();
  Tcl_ThreadQueueEvent(state_->window_thread, &mail->header, TCL_QUEUE_TAIL);
  Tcl_ThreadAlert(state_->window_thread);
}

void WindowMailbox::close() noexcept {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->open) return;
    state_->open = false;
  }
  Tcl_DeleteEvents(&drop_mail_of, state_.get());
}

}  // namespace tradutor::app
