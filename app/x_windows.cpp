#include "app/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <thread>

namespace tradutor::app::testing {
namespace {

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

std::optional<unsigned long> property_cardinal(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &remaining, &data) != Success) {
    return std::nullopt;
  }
  std::optional<unsigned long> value;
  if (type == XA_CARDINAL && format == 32 && count == 1) {
    value = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return value;
}

// A mapped, managed (not override-redirect) top-level window of `pid`.
std::optional<Window> find_window(Display* display, pid_t pid) {
  const Atom net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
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
    const auto owner = property_cardinal(display, children[i], net_wm_pid);
    if (owner && *owner == static_cast<unsigned long>(pid)) found = children[i];
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool close_window_of(pid_t pid, std::chrono::seconds limit) {
  const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
  if (!display) return false;
  const auto give_up = std::chrono::steady_clock::now() + limit;
  std::optional<Window> window;
  while (!(window = find_window(display.get(), pid))) {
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

}  // namespace tradutor::app::testing
