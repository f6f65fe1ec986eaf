// Test helper for Windows (run under wine by scripts/windows/check-live-window.sh):
// looks at the program's main window from another process, as Windows itself
// does. Never installed.
//
//   tradutor_window_probe ping FOLDER COUNT
//       waits for the window titled "Tradução de Arquivos .srt" (Tk's
//       top-level wrapper), then every 100 ms sends it WM_NULL through
//       SendMessageTimeoutW(SMTO_ABORTIFHUNG, 1000 ms), the way Windows
//       decides that a window hangs, until the window is gone. Meanwhile it
//       watches FOLDER for outputs (names ending in ".pt.srt") and notes when
//       the first one appeared and when COUNT of them were there.
//   tradutor_window_probe close FOLDER
//       the same pings; once an output is in FOLDER, posts WM_CLOSE to the
//       window (its X button, Alt+F4) and notes how long the window and its
//       process took to go.
//
// Only a window on the screen is pinged (Windows judges those): the pings end
// once it leaves the screen, and one then left unanswered is reported apart.
// It prints a short report, one "key: value" line each (times in ms since the
// window was found, unless said otherwise):
//   window: found
//   ping N: unanswered after MS ms (error E)                         (each)
//   first output: after MS ms, ping N, K of COUNT outputs there      (ping)
//   all outputs: after MS ms, ping N                                 (ping)
//   close: posted after MS ms, ping N, K outputs there               (close)
//   pings: ANSWERED answered, UNANSWERED unanswered, longest answer MS ms
//   window: left the screen after MS ms, gone after MS ms
//   close to window off the screen: MS ms                            (close)
//   close to window gone: MS ms                                      (close)
//   close to process end: MS ms                                      (close)
// Exit status: 0 when every ping was answered and the window went (and, for
// close, its process ended), 1 when a ping went unanswered or something did
// not happen, 2 on wrong arguments, 3 when no window appeared within a minute.
//
// FOLDER is UTF-8 (the manifest makes the command line UTF-8).
#include <windows.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "translation/paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const wchar_t* kTitle = L"Tradu\u00e7\u00e3o de Arquivos .srt";
constexpr milliseconds kPingPeriod{100};
constexpr UINT kPingTimeoutMs = 1000;
constexpr milliseconds kWindowWait{60000};
// How long a closed window and its process may take before the probe gives up.
constexpr milliseconds kGoneWait{30000};

long long ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<milliseconds>(to - from).count();
}

// The outputs in `folder` now: entries whose name ends in ".pt.srt".
int outputs_in(const std::filesystem::path& folder) {
  static const std::wstring suffix = L".pt.srt";
  int count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::wstring name = it->path().filename().wstring();
    if (name.size() > suffix.size() && name.ends_with(suffix)) ++count;
  }
  return count;
}

bool on_screen(HWND window) {
  return IsWindow(window) != FALSE && IsWindowVisible(window) != FALSE;
}

HWND wait_for_window() {
  const Clock::time_point limit = Clock::now() + kWindowWait;
  while (Clock::now() < limit) {
    HWND window = FindWindowW(nullptr, kTitle);
    if (window != nullptr && on_screen(window)) return window;
    Sleep(10);
  }
  return nullptr;
}

// Notes, from its own thread, when the window leaves the screen and when it
// is destroyed: a ping may keep the probe's thread waiting for a second.
class Watch {
 public:
  explicit Watch(HWND window) : window_(window), thread_([this] { run(); }) {}
  ~Watch() {
    stop_ = true;
    thread_.join();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  std::optional<Clock::time_point> hidden() const { return get(hidden_); }
  std::optional<Clock::time_point> gone() const { return get(gone_); }

 private:
  static std::optional<Clock::time_point> get(const std::atomic<Clock::rep>& when) {
    const Clock::rep ticks = when.load();
    if (ticks == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(ticks));
  }
  void run() {
    while (!stop_ && gone_.load() == 0) {
      const Clock::rep now = Clock::now().time_since_epoch().count();
      if (hidden_.load() == 0 && !on_screen(window_)) hidden_ = now;
      if (IsWindow(window_) == FALSE) gone_ = now;
      Sleep(5);
    }
  }

  HWND window_;
  std::atomic<bool> stop_{false};
  std::atomic<Clock::rep> hidden_{0};
  std::atomic<Clock::rep> gone_{0};
  std::thread thread_;
};

struct Pings {
  int answered = 0;
  int unanswered = 0;
  long long longest_ms = 0;
};

enum class Mode { kPing, kClose };

int probe(Mode mode, const std::filesystem::path& folder, int count) {
  HWND window = wait_for_window();
  if (window == nullptr) {
    std::cout << "window: none appeared within a minute\n";
    return 3;
  }
  const Clock::time_point found = Clock::now();
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  // Held from now on, so that its end can be waited for after the window goes.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  const Watch watch(window);
  std::cout << "window: found\n" << std::flush;

  Pings pings;
  int ping = 0;
  std::optional<Clock::time_point> closed;
  bool all_seen = false;
  bool first_seen = false;
  Clock::time_point next = found;
  while (!watch.hidden() && Clock::now() - found < kWindowWait + kGoneWait) {
    ++ping;
    DWORD_PTR result = 0;
    const Clock::time_point sent = Clock::now();
    const LRESULT ok =
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kPingTimeoutMs, &result);
    const DWORD error = GetLastError();
    const Clock::time_point back = Clock::now();
    if (ok != 0) {
      ++pings.answered;
      if (ms_between(sent, back) > pings.longest_ms) pings.longest_ms = ms_between(sent, back);
    } else if (on_screen(window)) {
      ++pings.unanswered;
      std::cout << "ping " << ping << ": unanswered after " << ms_between(sent, back)
                << " ms (error " << error << ")\n";
    } else {
      // Windows judges a window on the screen; this one left it meanwhile.
      std::cout << "ping " << ping << ": no answer after " << ms_between(sent, back)
                << " ms, the window leaving the screen meanwhile\n";
    }

    const int outputs = outputs_in(folder);
    if (!first_seen && outputs > 0) {
      first_seen = true;
      if (mode == Mode::kPing) {
        std::cout << "first output: after " << ms_between(found, back) << " ms, ping " << ping
                  << ", " << outputs << " of " << count << " outputs there\n";
      }
    }
    if (mode == Mode::kPing && !all_seen && outputs >= count) {
      all_seen = true;
      std::cout << "all outputs: after " << ms_between(found, back) << " ms, ping " << ping << "\n";
    }
    if (mode == Mode::kClose && !closed && outputs > 0) {
      PostMessageW(window, WM_CLOSE, 0, 0);
      closed = Clock::now();
      std::cout << "close: posted after " << ms_between(found, *closed) << " ms, ping " << ping
                << ", " << outputs << " outputs there\n";
    }
    std::cout << std::flush;

    next += kPingPeriod;
    while (!watch.hidden() && Clock::now() < next) Sleep(5);
    if (next < Clock::now()) next = Clock::now();
  }
  // After the screen, the window itself.
  const Clock::time_point limit = Clock::now() + kGoneWait;
  while (!watch.gone() && Clock::now() < limit) Sleep(5);

  std::cout << "pings: " << pings.answered << " answered, " << pings.unanswered
            << " unanswered, longest answer " << pings.longest_ms << " ms\n";
  int status = pings.unanswered == 0 && watch.gone() ? 0 : 1;
  if (watch.hidden()) {
    std::cout << "window: left the screen after " << ms_between(found, *watch.hidden()) << " ms";
    if (watch.gone()) std::cout << ", gone after " << ms_between(found, *watch.gone()) << " ms";
    std::cout << "\n";
  }
  if (!watch.gone()) std::cout << "window: still there\n";
  if (mode == Mode::kPing && !all_seen) {
    std::cout << "all outputs: not all " << count << " were there while the window was\n";
  }
  if (mode == Mode::kClose) {
    if (!closed) {
      std::cout << "close: no output appeared while the window was there\n";
      status = 1;
    } else {
      if (watch.hidden()) {
        std::cout << "close to window off the screen: " << ms_between(*closed, *watch.hidden())
                  << " ms\n";
      }
      if (watch.gone()) {
        std::cout << "close to window gone: " << ms_between(*closed, *watch.gone()) << " ms\n";
      }
      if (process != nullptr &&
          WaitForSingleObject(process, static_cast<DWORD>(kGoneWait.count())) == WAIT_OBJECT_0) {
        std::cout << "close to process end: " << ms_between(*closed, Clock::now()) << " ms\n";
      } else {
        std::cout << "close to process end: the process did not end\n";
        status = 1;
      }
    }
  }
  if (process != nullptr) CloseHandle(process);
  std::cout << std::flush;
  return status;
}

int usage() {
  std::cerr << "usage: tradutor_window_probe ping FOLDER COUNT\n"
               "       tradutor_window_probe close FOLDER\n";
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "ping" && argc == 4) {
      return probe(Mode::kPing, tradutor::from_utf8(argv[2]), std::stoi(argv[3]));
    }
    if (mode == "close" && argc == 3) {
      return probe(Mode::kClose, tradutor::from_utf8(argv[2]), 0);
    }
  } catch (const std::exception& error) {
    std::cerr << "tradutor_window_probe: " << error.what() << "\n";
    return 2;
  }
  return usage();
}
