// Test helper for Windows (run under wine by scripts/windows/check-live-window.sh):
// looks at the program's main window from another process, as Windows itself
// does. Never installed.
//
//   tradutor_window_probe ping FOLDER COUNT
//       waits for the window titled "Tradução de Arquivos .srt" (Tk's
//       top-level wrapper), then every 100 ms sends it WM_NULL through
//       SendMessageTimeoutW(SMTO_ABORTIFHUNG, 1000 ms), the way Windows
//       decides that a window hangs, until the window is gone. Then it
//       judges the batch from what lasts: the outputs in FOLDER (names ending
//       in ".pt.srt") and the time each was written, against its own record
//       of when each ping was sent and answered and when the window left the
//       screen. All of it is on the system's clock, which the file system's
//       times use too. The batch passes when COUNT outputs were written one
//       after another while the window was on the screen, and the window
//       answered a ping between each output and the next.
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
//   output K: written after MS ms, NAME                              (ping, each)
//   between outputs K and K+1: P pings answered                      (ping, each)
//   batch: COUNT outputs written one after another while the window
//          answered | the reason it did not pass                    (ping)
//   close: posted after MS ms, ping N, K outputs there               (close)
//   pings: ANSWERED answered, UNANSWERED unanswered, longest answer MS ms
//   window: left the screen after MS ms, gone after MS ms
//   close to window off the screen: MS ms                            (close)
//   close to window gone: MS ms                                      (close)
//   close to process end: MS ms                                      (close)
// Exit status: 0 when every ping was answered and the window went (and, for
// ping, the batch passed; for close, its process ended), 1 when a ping went
// unanswered or something did not happen, 2 on wrong arguments, 3 when no
// window appeared within a minute.
//
// FOLDER is UTF-8 (the manifest makes the command line UTF-8).
#include <windows.h>

#include <algorithm>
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
#include <utility>
#include <vector>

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

// A moment on the system's clock, in the file system's 100 ns units.
using SystemTime = unsigned long long;
SystemTime system_time_of(const FILETIME& time) {
  return (static_cast<SystemTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
SystemTime system_now() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return system_time_of(now);
}
long long ms_between(SystemTime from, SystemTime to) {
  return (static_cast<long long>(to) - static_cast<long long>(from)) / 10000;
}

struct Output {
  SystemTime written;
  std::wstring name;
};

// The outputs in `folder`, in the order they were written.
std::vector<Output> outputs_written(const std::filesystem::path& folder) {
  static const std::wstring suffix = L".pt.srt";
  std::vector<Output> outputs;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::wstring name = it->path().filename().wstring();
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(it->path().c_str(), GetFileExInfoStandard, &data) != FALSE) {
      outputs.push_back({system_time_of(data.ftLastWriteTime), name});
    }
  }
  std::sort(outputs.begin(), outputs.end(),
            [](const Output& a, const Output& b) { return a.written < b.written; });
  return outputs;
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
  // When the window left the screen, on the system's clock.
  SystemTime hidden_system() const { return hidden_system_.load(); }

 private:
  static std::optional<Clock::time_point> get(const std::atomic<Clock::rep>& when) {
    const Clock::rep ticks = when.load();
    if (ticks == 0) return std::nullopt;
    return Clock::time_point(Clock::duration(ticks));
  }
  void run() {
    while (!stop_ && gone_.load() == 0) {
      const Clock::rep now = Clock::now().time_since_epoch().count();
      if (hidden_.load() == 0 && !on_screen(window_)) {
        hidden_system_ = system_now();
        hidden_ = now;
      }
      if (IsWindow(window_) == FALSE) gone_ = now;
      Sleep(5);
    }
  }

  HWND window_;
  std::atomic<bool> stop_{false};
  std::atomic<Clock::rep> hidden_{0};
  std::atomic<Clock::rep> gone_{0};
  std::atomic<SystemTime> hidden_system_{0};
  std::thread thread_;
};

struct Pings {
  int answered = 0;
  int unanswered = 0;
  long long longest_ms = 0;
  // Each answered ping: when it was sent and when its answer came.
  std::vector<std::pair<SystemTime, SystemTime>> answers;
};

std::string utf8_of(const std::wstring& name) {
  return tradutor::to_utf8(std::filesystem::path(name));
}

// Whether the batch went as it should while the window was pinged: `count`
// outputs, each written after the window was found and before it left the
// screen, and a ping answered between each one and the next (sent after the
// one was written, answered before the next was). Prints what it saw.
bool judge_batch(const std::vector<Output>& outputs, int count, SystemTime found, SystemTime hidden,
                 const Pings& pings) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::cout << "output " << i + 1 << ": written after " << ms_between(found, outputs[i].written)
              << " ms, " << utf8_of(outputs[i].name) << "\n";
  }
  bool passed = true;
  const auto fail = [&passed](const std::string& reason) {
    std::cout << "batch: " << reason << "\n";
    passed = false;
  };
  if (static_cast<int>(outputs.size()) != count) {
    fail(std::to_string(outputs.size()) + " of " + std::to_string(count) + " outputs written");
  }
  if (!outputs.empty() && outputs.front().written <= found) {
    fail("an output was written before the window was there");
  }
  if (hidden == 0 || (!outputs.empty() && outputs.back().written >= hidden)) {
    fail("an output was written after the window left the screen");
  }
  for (std::size_t i = 0; i + 1 < outputs.size(); ++i) {
    long answered_between = 0;
    for (const auto& [sent, back] : pings.answers) {
      if (sent > outputs[i].written && back < outputs[i + 1].written) ++answered_between;
    }
    std::cout << "between outputs " << i + 1 << " and " << i + 2 << ": " << answered_between
              << " pings answered\n";
    if (answered_between == 0) {
      fail("no ping was answered between outputs " + std::to_string(i + 1) + " and " +
           std::to_string(i + 2));
    }
  }
  if (passed) {
    std::cout << "batch: " << count
              << " outputs written one after another while the window answered\n";
  }
  return passed;
}

enum class Mode { kPing, kClose };

int probe(Mode mode, const std::filesystem::path& folder, int count) {
  HWND window = wait_for_window();
  if (window == nullptr) {
    std::cout << "window: none appeared within a minute\n";
    return 3;
  }
  const Clock::time_point found = Clock::now();
  const SystemTime found_system = system_now();
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  // Held from now on, so that its end can be waited for after the window goes.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  const Watch watch(window);
  std::cout << "window: found\n" << std::flush;

  Pings pings;
  int ping = 0;
  std::optional<Clock::time_point> closed;
  Clock::time_point next = found;
  while (!watch.hidden() && Clock::now() - found < kWindowWait + kGoneWait) {
    ++ping;
    DWORD_PTR result = 0;
    const Clock::time_point sent = Clock::now();
    const SystemTime sent_system = system_now();
    const LRESULT ok =
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kPingTimeoutMs, &result);
    const DWORD error = GetLastError();
    const Clock::time_point back = Clock::now();
    if (ok != 0) {
      ++pings.answered;
      pings.answers.emplace_back(sent_system, system_now());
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

    const int outputs = mode == Mode::kClose && !closed ? outputs_in(folder) : 0;
    if (outputs > 0) {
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
  if (mode == Mode::kPing &&
      !judge_batch(outputs_written(folder), count, found_system, watch.hidden_system(), pings)) {
    status = 1;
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
