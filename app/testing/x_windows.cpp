#include "app/testing/x_windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>
#include <thread>

namespace tradutor::app::test {
namespace {

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// Other programs' windows come and go on the same display while this looks
// at them (the tests run side by side): a window gone between the listing and
// a question about it is an error the X server reports, which Xlib's default
// handler answers by ending the process. While one of these lives, such
// errors are only ignored (the calls' results say what was not found); the
// handler before it, Tk's in a window test, comes back after.
class IgnoredXErrors {
 public:
  explicit IgnoredXErrors(Display* display)
      : display_(display), previous_(XSetErrorHandler(&ignore)) {}
  ~IgnoredXErrors() {
    XSync(display_, False);  // the errors of what was sent, handled here
    XSetErrorHandler(previous_);
  }
  IgnoredXErrors(const IgnoredXErrors&) = delete;
  IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

 private:
  static int ignore(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

  Display* display_;
  XErrorHandler previous_;
};

bool has_instance(Display* display, Window window, const std::string& instance) {
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) == 0) return false;
  const bool same = hint.res_name != nullptr && instance == hint.res_name;
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return same;
}

// A shown, managed (not override-redirect) top-level window of `instance`.
std::optional<Window> find_window(Display* display, const std::string& instance) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return std::nullopt;
  }
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    if (attributes.override_redirect || attributes.map_state != IsViewable) continue;
    if (has_instance(display, children[i], instance)) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool close_window_of(const std::string& instance, std::chrono::seconds limit) {
  const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
  if (!display) return false;
  const IgnoredXErrors ignored(display.get());
  const auto give_up = std::chrono::steady_clock::now() + limit;
  std::optional<Window> window;
  while (!(window = find_window(display.get(), instance))) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = *window;
  event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display.get(), *window, False, NoEventMask, &event);
  XFlush(display.get());
  return true;
}

}  // namespace tradutor::app::test
