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
//   bench_startup PROGRAM WISH REFERENCE.tcl [WINDOW_ONLY] [--smoke]
//
// WINDOW_ONLY, if given, is measured too, for the reader: the program's own
// start-up and window (the same run_program) without the translation client
// linked in, which tells what loading libcurl costs.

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
#include <utility>
#include <vector>

#include "bench/figure.h"
#include "testing/child_process.h"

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
    test::ChildProcess child(argv);
    const auto give_up = started + std::chrono::seconds(30);
    const std::optional<Window> window = wait_for_window(give_up);
    if (!window) return std::nullopt;
    Start start;
    start.mapped_ms = since(started);
    // The layout inside the window may still be settling: look for the log
    // again each time.
    std::optional<Window> log;
    while (!(log = log_of(*window)) || !has_text(*log)) {
      if (Clock::now() > give_up) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    start.drawn_ms = since(started);
    // Keep its welcome lines for the comparison once they have settled: the
    // same in two looks 200 ms apart (on a busy machine a look may come
    // before the last redraw).
    std::vector<unsigned long> earlier;
    do {
      earlier = std::move(start.first_lines);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      start.first_lines = pixels(*log);
    } while (start.first_lines != earlier && Clock::now() < give_up);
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

  std::vector<Window> children_of(Window parent) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, parent, &root, &up, &children, &count) == 0) return {};
    std::vector<Window> found;
    for (unsigned int i = 0; i < count; ++i) found.push_back(children[i]);
    if (children != nullptr) XFree(children);
    return found;
  }

  // Tk's wrapper holds the menu bar and the client window "."; "." holds
  // the log and, narrower, its scroll bar; the menu bar holds nothing. So
  // the log is the widest window two levels down.
  std::optional<Window> log_of(Window wrapper) {
    std::optional<Window> log;
    int widest = 0;
    for (const Window child : children_of(wrapper)) {
      for (const Window grandchild : children_of(child)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, grandchild, &attributes) == 0) continue;
        if (attributes.map_state == IsViewable && attributes.width > widest) {
          widest = attributes.width;
          log = grandchild;
        }
      }
    }
    return log;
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

// One program whose start-up is measured, and what was seen of it.
struct Candidate {
  Candidate(const char* candidate_name, std::vector<std::string> candidate_argv)
      : name(candidate_name), argv(std::move(candidate_argv)) {}
  const char* name;
  std::vector<std::string> argv;
  std::vector<double> mapped;
  std::vector<double> drawn;
  std::optional<Start> last;
  int tcp = 0;
};

int run(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") != 0) args.emplace_back(argv[i]);
  }
  if (args.size() != 3 && args.size() != 4) {
    std::fprintf(stderr,
                 "usage: bench_startup PROGRAM WISH REFERENCE.tcl [WINDOW_ONLY] [--smoke]\n");
    return 2;
  }
  const bool smoke = smoke_requested(argc, argv);
  const int rounds = smoke ? 1 : 31;
  std::vector<Candidate> candidates;
  candidates.emplace_back("tradutor_srt", std::vector<std::string>{args[0]});
  candidates.emplace_back("wish", std::vector<std::string>{args[1], args[2]});
  if (args.size() == 4) candidates.emplace_back("window only", std::vector<std::string>{args[3]});

  Observer observer;
  if (!smoke) {  // each once first, so that none pays for a cold disk cache
    for (const Candidate& candidate : candidates) observer.measure(candidate.argv);
  }
  for (int round = 0; round < rounds; ++round) {
    // Rotate which goes first, so that none always follows another.
    for (std::size_t turn = 0; turn < candidates.size(); ++turn) {
      Candidate& candidate =
          candidates[(static_cast<std::size_t>(round) + turn) % candidates.size()];
      std::optional<Start> start = observer.measure(candidate.argv);
      if (!start) {
        std::printf("%s: no window with the welcome text appeared\n", candidate.name);
        return 1;
      }
      candidate.mapped.push_back(start->mapped_ms);
      candidate.drawn.push_back(start->drawn_ms);
      candidate.tcp = std::max(candidate.tcp, start->tcp_connections);
      candidate.last = std::move(start);
    }
  }
  const Candidate& program = candidates[0];
  const Candidate& wish = candidates[1];
  const bool same_text =
      !program.last->first_lines.empty() && program.last->first_lines == wish.last->first_lines;
  const double ratio = median(program.drawn) / median(wish.drawn);

  std::printf("Figure 6: start-up, exec until the window is mapped and the welcome text drawn\n");
  std::printf("(medians of %d runs each, interleaved)\n\n", rounds);
  std::printf("%-14s %12s %12s %20s\n", "", "mapped (ms)", "drawn (ms)", "drawn, least-most");
  for (const Candidate& candidate : candidates) {
    std::printf("%-14s %12.1f %12.1f %12.1f-%.1f\n", candidate.name, median(candidate.mapped),
                median(candidate.drawn),
                *std::min_element(candidate.drawn.begin(), candidate.drawn.end()),
                *std::max_element(candidate.drawn.begin(), candidate.drawn.end()));
  }
  if (candidates.size() > 2) {
    std::printf(
        "(window only: the program's own start-up and window without the translation\n"
        "client linked in, that is without libcurl and the libraries it loads)\n");
  }
  std::printf("\n  the log's first lines, program against wish: %s\n",
              same_text ? "identical, pixel for pixel" : "DIFFERENT");
  std::printf("  TCP connections the program had open once started: %d\n\n", program.tcp);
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
