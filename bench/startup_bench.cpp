// Figure 6: start-up, from exec until the window is mapped and the welcome
// text is drawn in its log, for the shipped program against wish building
// the same window (startup_reference.tcl), the toolkit's own floor.
//
// Everything is observed from outside, at the X level, the same way for
// both: this program listens for top-level windows being mapped on the
// display (SubstructureNotify on the root window), takes the first one
// titled "Tradução de Arquivos .srt", finds the log inside it (the widest
// child of the client window under the menu bar) and reads its first lines
// back from the X server every millisecond until white pixels, the text,
// appear. Once both have run, the log's first lines of the two are compared
// pixel by pixel: equal means the program shows the very welcome text wish
// was given. The program is run as shipped: no flag, no environment hook.
// Also checked: the program opened no network connection while starting.
//
//   bench_startup PROGRAM WISH REFERENCE.tcl [--smoke]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "bench/figure.h"

namespace tradutor::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kTitle = "Tradução de Arquivos .srt";
// The part of the log holding the welcome text's three lines, inside the
// widget's border.
constexpr int kInset = 3;
constexpr int kTextWidth = 400;
constexpr int kTextHeight = 60;

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

struct Start {
  double mapped_ms = 0;
  double drawn_ms = 0;
  std::vector<unsigned long> first_lines;  // the log's welcome lines, once settled
  int tcp_connections = 0;
};

class Observer {
 public:
  Observer() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) throw std::runtime_error("no X display (run it under xvfb-run)");
    XSetErrorHandler(ignore_x_errors);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, True);
  }
  ~Observer() { XCloseDisplay(display_); }
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;

  // Starts `argv` and measures its start-up.
  std::optional<Start> measure(const std::vector<std::string>& argv) {
    XSync(display_, True);  // forget what came before
    const auto started = Clock::now();
    ChildProcess child(argv);
    const auto give_up = started + std::chrono::seconds(30);
    const std::optional<Window> window = wait_for_window(give_up);
    if (!window) return std::nullopt;
    Start start;
    start.mapped_ms = since(started);
    const std::optional<Window> log = log_of(*window);
    if (!log) return std::nullopt;
    while (!has_text(*log)) {
      if (Clock::now() > give_up) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    start.drawn_ms = since(started);
    // Let it settle, then keep its welcome lines for the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    start.first_lines = pixels(*log);
    start.tcp_connections = tcp_connections_of(child.pid());
    child.stop();
    return start;
  }

 private:
  static double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  std::string title_of(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const Atom net_wm_name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8_string = XInternAtom(display_, "UTF8_STRING", False);
    std::string title;
    if (XGetWindowProperty(display_, window, net_wm_name, 0, 256, False, utf8_string, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
      if (type == utf8_string && format == 8) title.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    return title;
  }

  // The first top-level window titled kTitle to be mapped from now on.
  std::optional<Window> wait_for_window(Clock::time_point give_up) {
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    while (Clock::now() < give_up) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect &&
            title_of(event.xmap.window) == kTitle) {
          return event.xmap.window;
        }
      }
      poll(&connection, 1, 5);
    }
    return std::nullopt;
  }

  // Among the children of `parent`, the one `better` prefers.
  template <typename Better>
  std::optional<Window> child_of(Window parent, Better better) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, parent, &root, &up, &children, &count) == 0) return std::nullopt;
    std::optional<Window> best;
    XWindowAttributes best_attributes{};
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[i], &attributes) == 0) continue;
      if (!best || better(attributes, best_attributes)) {
        best = children[i];
        best_attributes = attributes;
      }
    }
    if (children != nullptr) XFree(children);
    return best;
  }

  // Tk's wrapper holds the menu bar at the top and the client window "."
  // under it; "." holds the log and, narrower, its scroll bar.
  std::optional<Window> log_of(Window wrapper) {
    const auto dot = child_of(wrapper, [](const auto& a, const auto& b) { return a.y > b.y; });
    if (!dot) return std::nullopt;
    return child_of(*dot, [](const auto& a, const auto& b) { return a.width > b.width; });
  }

  std::vector<unsigned long> pixels(Window log) {
    std::vector<unsigned long> values;
    XImage* image =
        XGetImage(display_, log, kInset, kInset, kTextWidth, kTextHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return values;
    for (int y = 0; y < kTextHeight; ++y) {
      for (int x = 0; x < kTextWidth; ++x) values.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return values;
  }

  // Whether white text is drawn on the black log.
  bool has_text(Window log) {
    const auto values = pixels(log);
    return std::any_of(values.begin(), values.end(), [](unsigned long pixel) {
      return (pixel & 0xff) > 0x80 && (pixel >> 8 & 0xff) > 0x80 && (pixel >> 16 & 0xff) > 0x80;
    });
  }

  // TCP connections among the open files of the process `pid`.
  static int tcp_connections_of(pid_t pid) {
    std::set<std::string> sockets;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      if (target.rfind("socket:[", 0) == 0) sockets.insert(target.substr(8, target.size() - 9));
    }
    int tcp = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
      std::ifstream lines(table);
      std::string line;
      std::getline(lines, line);  // the header
      while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 10 && fields >> field; ++i) {
        }
        if (sockets.contains(field)) ++tcp;
      }
    }
    return tcp;
  }

  Display* display_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int run(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") != 0) args.emplace_back(argv[i]);
  }
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: bench_startup PROGRAM WISH REFERENCE.tcl [--smoke]\n");
    return 2;
  }
  const bool smoke = smoke_requested(argc, argv);
  const std::vector<std::string> program = {args[0]};
  const std::vector<std::string> wish = {args[1], args[2]};
  const int rounds = smoke ? 1 : 15;

  Observer observer;
  if (!smoke) {  // both once first, so that neither pays for a cold disk cache
    observer.measure(program);
    observer.measure(wish);
  }
  std::vector<double> program_drawn, program_mapped, wish_drawn, wish_mapped;
  std::optional<Start> last_program, last_wish;
  int tcp = 0;
  for (int round = 0; round < rounds; ++round) {
    // Alternate which goes first, so that neither always follows the other.
    for (int turn = 0; turn < 2; ++turn) {
      const bool is_program = (round + turn) % 2 == 0;
      std::optional<Start> start = observer.measure(is_program ? program : wish);
      if (!start) {
        std::printf("%s: no window with the welcome text appeared\n",
                    is_program ? "program" : "wish");
        return 1;
      }
      (is_program ? program_drawn : wish_drawn).push_back(start->drawn_ms);
      (is_program ? program_mapped : wish_mapped).push_back(start->mapped_ms);
      if (is_program) tcp = std::max(tcp, start->tcp_connections);
      (is_program ? last_program : last_wish) = std::move(start);
    }
  }
  const bool same_text =
      !last_program->first_lines.empty() && last_program->first_lines == last_wish->first_lines;
  const double ratio = median(program_drawn) / median(wish_drawn);

  std::printf("Figure 6: start-up, exec until the window is mapped and the welcome text drawn\n");
  std::printf("(medians of %d runs each, interleaved)\n\n", rounds);
  std::printf("%-14s %12s %12s\n", "", "mapped (ms)", "drawn (ms)");
  std::printf("%-14s %12.1f %12.1f\n", "tradutor_srt", median(program_mapped),
              median(program_drawn));
  std::printf("%-14s %12.1f %12.1f\n", "wish", median(wish_mapped), median(wish_drawn));
  std::printf("\n  the log's first lines, program against wish: %s\n",
              same_text ? "identical, pixel for pixel" : "DIFFERENT");
  std::printf("  TCP connections the program had open once started: %d\n\n", tcp);
  if (!same_text) return 1;
  print_figure({6, "start-up to the welcome text, median, program / wish", fixed(ratio, 3),
                "<= 1.2", ratio <= 1.2});
  return 0;
}

}  // namespace
}  // namespace tradutor::bench

int main(int argc, char** argv) {
  try {
    return tradutor::bench::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_startup: %s\n", error.what());
    return 1;
  }
}
