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
// It prints a short report, one "key: value" line each:
//   window: found
//   pings: ANSWERED answered, UNANSWERED unanswered, longest answer MS ms
//   first output: after MS ms, ping N, K of COUNT outputs there      (ping)
//   all outputs: after MS ms, ping N                                 (ping)
//   close: posted after MS ms, ping N, K outputs there               (close)
//   close to window gone: MS ms                                      (close)
//   close to process end: MS ms                                      (close)
// (times since the window was found). Exit status: 0 when every ping was
// answered (and, for close, the window and its process went), 1 when a ping
// went unanswered or something did not happen, 2 on wrong arguments, 3 when
// no window appeared within a minute.
//
// FOLDER is UTF-8 (the manifest makes the command line UTF-8).
#include <windows.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

HWND wait_for_window() {
  const Clock::time_point limit = Clock::now() + kWindowWait;
  while (Clock::now() < limit) {
    if (HWND window = FindWindowW(nullptr, kTitle)) return window;
    Sleep(10);
  }
  return nullptr;
}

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
  std::cout << "window: found\n" << std::flush;

  Pings pings;
  int ping = 0;
  std::optional<Clock::time_point> closed;
  bool all_seen = false;
  bool first_seen = false;
  Clock::time_point next = found;
  while (IsWindow(window) != FALSE && Clock::now() - found < kWindowWait + kGoneWait) {
    ++ping;
    DWORD_PTR result = 0;
    const Clock::time_point sent = Clock::now();
    const LRESULT ok =
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kPingTimeoutMs, &result);
    const Clock::time_point back = Clock::now();
    if (ok != 0) {
      ++pings.answered;
      if (ms_between(sent, back) > pings.longest_ms) pings.longest_ms = ms_between(sent, back);
    } else if (IsWindow(window) != FALSE) {
      ++pings.unanswered;
      std::cout << "ping " << ping << ": unanswered after " << ms_between(sent, back)
                << " ms (error " << GetLastError() << ")\n"
                << std::flush;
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
    const Clock::time_point now = Clock::now();
    if (next > now) {
      Sleep(static_cast<DWORD>(ms_between(now, next)));
    } else {
      next = now;
    }
  }
  const bool window_gone = IsWindow(window) == FALSE;
  const Clock::time_point gone = Clock::now();

  std::cout << "pings: " << pings.answered << " answered, " << pings.unanswered
            << " unanswered, longest answer " << pings.longest_ms << " ms\n";
  int status = pings.unanswered == 0 && window_gone ? 0 : 1;
  if (!window_gone) std::cout << "window: still there after " << ms_between(found, gone) << " ms\n";
  if (mode == Mode::kPing && !all_seen) {
    std::cout << "all outputs: not all " << count << " were there while the window was\n";
  }
  if (mode == Mode::kClose) {
    if (!closed) {
      std::cout << "close: no output appeared while the window was there\n";
      status = 1;
    } else {
      std::cout << "close to window gone: " << ms_between(*closed, gone) << " ms\n";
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
