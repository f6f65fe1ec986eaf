// Figures 9 and 10: the window during a batch, as a user's desktop sees it.
//
// The test driver runs the program's own window and event loop with the real
// client against a fake service in its own process that answers each request
// a second after it came; it translates a folder of 20 one-request subtitles.
// From outside, this program asks the driver's window for a round trip of
// Tk's `send` every 10 ms, as a desktop's "is it responding?" check does:
//  9. the longest the window went without answering from its first answer
//     to the batch's end (the last output on the disk);
// 10. in a second batch, the time from the window system's close
//     (WM_DELETE_WINDOW) a few files into the batch to the program's exit
//     (measured to the child's reaping, which is looked at every 20 ms). The
//     service holds the answer to the request after those few files until
//     the program ends, so the close always comes while one is under way.
// The same two on a slow network: every name resolution of the batch takes
// 5 s (testing/service/slow_resolver.h, linked into the driver; each file's client
// resolves the name anew), and the service answers at once:
// 11. the longest the window went without answering, as in 9, over a batch
//     of 3 files;
// 12. in a second such batch, the time from the close, a second into the
//     second file's name resolution, to the program's exit.
// And on a slow disk: opening the one source of a folder takes 10 s (the
// driver's disk double sleeps, as on a network share whose server is slow),
// the translator is the driver's scripted one:
// 14. the longest the window went without answering, as in 9;
// 15. in a second such batch, the time from the close, a second into the
//     open, to the program's exit.
// Also checked: the closed batches left only complete outputs and ended with
// status 0.
//
//   bench_live_window DRIVER [--smoke]
#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/tcl_call.h"
#include "app/testing/x_windows.h"
#include "bench/figure.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace tradutor::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kDriverName = "tradutor_window_driver";
const std::string kSubtitle = "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n";

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

int outputs_in(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with(".pt.srt")) ++count;
  }
  return count;
}

// A Tk application of this process, only to talk to the driver's window.
class Sender {
 public:
  Sender() : interp_(Tcl_CreateInterp()) {
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
      throw std::runtime_error(Tcl_GetStringResult(interp_));
    }
    app::call(interp_, {"wm", "withdraw", "."});
  }
  ~Sender() { Tcl_DeleteInterp(interp_); }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // Whether the application `name` answered a round trip.
  bool round_trip(const std::string& name) {
    try {
      app::call(interp_, {"send", "--", name, "expr 1"});
      return true;
    } catch (const app::TclError&) {
      return false;
    }
  }

 private:
  Tcl_Interp* interp_;
};

struct Run {
  double longest_gap_ms = 0;
  std::optional<double> close_to_exit_ms;
  std::optional<int> status;
  int outputs = 0;
  int answers = 0;
};

struct Batch {
  int files;
  int latency_ms;  // of each of the service's answers
  // The name the driver reaches its service by; its address when empty.
  std::string host;
  // Whether to close the window once this many outputs exist, and how long
  // after that.
  std::optional<int> close_after;
  milliseconds close_delay{0};
};

// Translates a fresh folder of subtitles through the driver, pinging its
// window, and closes it as `batch` says.
Run run_batch(const std::string& driver, const Batch& batch) {
  const int files = batch.files;
  test::TempFolder folder;
  const fs::path subtitles = folder.path() / "legendas";
  fs::create_directory(subtitles);
  for (int i = 0; i < files; ++i) {
    folder.write("legendas/episodio" + std::to_string(100 + i) + ".srt", kSubtitle);
  }
  std::vector<std::string> argv = {driver, "traduzir-servico", subtitles.string(),
                                   std::to_string(batch.latency_ms)};
  if (batch.close_after) {
    // The answer after the first few files' is held until the program ends,
    // so the close always comes while a file is under way.
    const fs::path releases = folder.path() / "releases";
    fs::create_directory(releases);
    for (int i = 1; i <= *batch.close_after; ++i) folder.write("releases/" + std::to_string(i), "");
    argv.push_back(releases.string());
  } else {
    argv.push_back("-");
  }
  if (!batch.host.empty()) argv.push_back(batch.host);
  Sender sender;
  test::ChildProcess child(argv, {.unset = {}, .output = folder.path() / "driver.txt"});

  Run run;
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (!sender.round_trip(kDriverName)) {
    if (Clock::now() > give_up) throw std::runtime_error("the driver's window never answered");
    std::this_thread::sleep_for(milliseconds(10));
  }
  Clock::time_point last_answer = Clock::now();
  std::optional<Clock::time_point> close_at;
  for (;;) {
    std::this_thread::sleep_for(milliseconds(10));
    const int written = outputs_in(subtitles);
    if (batch.close_after && written >= *batch.close_after && !close_at) {
      close_at = Clock::now() + batch.close_delay;
    }
    if (close_at && Clock::now() >= *close_at) {
      const auto closed = Clock::now();
      if (!app::test::close_window_of(kDriverName, std::chrono::seconds(5))) {
        throw std::runtime_error("the driver's window could not be closed");
      }
      run.status = child.wait(std::chrono::seconds(30));
      run.close_to_exit_ms = ms_between(closed, Clock::now());
      break;
    }
    if (written == files) break;
    if (!sender.round_trip(kDriverName)) break;  // gone
    const auto now = Clock::now();
    run.longest_gap_ms = std::max(run.longest_gap_ms, ms_between(last_answer, now));
    last_answer = now;
    ++run.answers;
  }
  if (!run.status) run.status = child.wait(std::chrono::seconds(30));
  run.outputs = outputs_in(subtitles);
  for (const auto& entry : fs::directory_iterator(subtitles)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) {
      std::printf("left behind: %s\n", name.c_str());
      run.status = -1;
    }
  }
  return run;
}

// Translates a folder of one subtitle through the driver, whose disk takes
// `open_ms` to open it. Without `close_after`, pings the window until the
// output is there (each answer's wait counted when it comes, and the last
// one's up to the output's time of writing); with
// it, closes the window that long after the open began, and times the exit.
Run run_slow_open(const std::string& driver, int open_ms, std::optional<milliseconds> close_after) {
  test::TempFolder folder;
  const fs::path subtitles = folder.path() / "legendas";
  fs::create_directory(subtitles);
  folder.write("legendas/episodio100.srt", kSubtitle);
  Sender sender;
  test::ChildProcess child({driver, "traduzir-lento", subtitles.string(), std::to_string(open_ms)},
                           {.unset = {}, .output = folder.path() / "driver.txt"});
  Run run;
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (!sender.round_trip(kDriverName)) {
    if (Clock::now() > give_up) throw std::runtime_error("the driver's window never answered");
    std::this_thread::sleep_for(milliseconds(10));
  }
  if (close_after) {
    while (child.output().find("slow disk: opening") == std::string::npos) {
      if (Clock::now() > give_up) throw std::runtime_error("the driver never opened the source");
      std::this_thread::sleep_for(milliseconds(5));
    }
    std::this_thread::sleep_for(*close_after);
    const auto closed = Clock::now();
    if (!app::test::close_window_of(kDriverName, std::chrono::seconds(30))) {
      throw std::runtime_error("the driver's window could not be closed");
    }
    run.status = child.wait(std::chrono::seconds(60));
    run.close_to_exit_ms = ms_between(closed, Clock::now());
  } else {
    // The wait since the last answer counts up to the output's time of
    // writing, which the file system keeps: a round trip asked just as the
    // driver ends after its batch fails (Tk's send gives up on it after a
    // while), as does one asked while a window freezes; neither is the end.
    using Wall = std::chrono::system_clock;
    const fs::path output = subtitles / "episodio100.pt.srt";
    Wall::time_point last_answer = Wall::now();
    for (;;) {
      std::this_thread::sleep_for(milliseconds(10));
      const bool answered = sender.round_trip(kDriverName);
      const Wall::time_point now = Wall::now();
      std::error_code error;
      const auto written = fs::last_write_time(output, error);
      if (!error) {
        const Wall::time_point at = std::chrono::file_clock::to_sys(written);
        run.longest_gap_ms =
            std::max(run.longest_gap_ms,
                     std::chrono::duration<double, std::milli>(at - last_answer).count());
        break;
      }
      if (answered) {
        run.longest_gap_ms =
            std::max(run.longest_gap_ms,
                     std::chrono::duration<double, std::milli>(now - last_answer).count());
        last_answer = now;
        ++run.answers;
      }
      if (Clock::now() > give_up + std::chrono::seconds(60)) {
        throw std::runtime_error("the driver never wrote its output");
      }
    }
    run.status = child.wait(std::chrono::seconds(60));
  }
  run.outputs = outputs_in(subtitles);
  return run;
}

}  // namespace
}  // namespace tradutor::bench

int main(int argc, char** argv) {
  using namespace tradutor::bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_live_window DRIVER [--smoke]\n");
    return 2;
  }
  const bool smoke = smoke_requested(argc, argv);
  const int files = smoke ? 2 : 20;
  const int latency_ms = smoke ? 100 : 1000;
  const int slow_files = smoke ? 2 : 3;
  const std::string slow_name = smoke ? "100.slow.test" : "5000.slow.test";
  try {
    Tcl_FindExecutable(argv[0]);
    const Run alive = run_batch(argv[1], {files, latency_ms, "", std::nullopt});
    std::printf(
        "batch of %d requests at %d ms: %d answers, longest gap %.1f ms, %d outputs, "
        "status %d\n",
        files, latency_ms, alive.answers, alive.longest_gap_ms, alive.outputs,
        alive.status.value_or(-1));
    const Run closed = run_batch(argv[1], {files, latency_ms, "", smoke ? 1 : 5});
    std::printf("closed after %d outputs: exit %.1f ms after the close, status %d, %d outputs\n",
                smoke ? 1 : 5, closed.close_to_exit_ms.value_or(-1), closed.status.value_or(-1),
                closed.outputs);
    const bool closed_well = closed.status == 0 && closed.outputs == (smoke ? 1 : 5);
    if (!closed_well) std::printf("the closed batch did not end as it should\n");

    const Run slow = run_batch(argv[1], {slow_files, 0, slow_name, std::nullopt});
    std::printf(
        "batch of %d requests through %s: %d answers, longest gap %.1f ms, %d outputs, "
        "status %d\n",
        slow_files, slow_name.c_str(), slow.answers, slow.longest_gap_ms, slow.outputs,
        slow.status.value_or(-1));
    const milliseconds close_delay(smoke ? 50 : 1000);
    const Run slow_closed = run_batch(argv[1], {slow_files, 0, slow_name, 1, close_delay});
    std::printf(
        "closed %lld ms after the first output, in the second name resolution: exit %.1f ms "
        "after the close, status %d, %d outputs\n",
        static_cast<long long>(close_delay.count()), slow_closed.close_to_exit_ms.value_or(-1),
        slow_closed.status.value_or(-1), slow_closed.outputs);
    const bool slow_closed_well = slow_closed.status == 0 && slow_closed.outputs == 1;
    if (!slow_closed_well) std::printf("the closed slow batch did not end as it should\n");

    const int open_ms = smoke ? 200 : 10000;
    const Run slow_disk = run_slow_open(argv[1], open_ms, std::nullopt);
    std::printf(
        "a source that takes %d ms to open: %d answers, longest gap %.1f ms, %d outputs, "
        "status %d\n",
        open_ms, slow_disk.answers, slow_disk.longest_gap_ms, slow_disk.outputs,
        slow_disk.status.value_or(-1));
    const milliseconds open_close_delay(smoke ? 50 : 1000);
    const Run slow_disk_closed = run_slow_open(argv[1], open_ms, open_close_delay);
    std::printf(
        "closed %lld ms into the open: exit %.1f ms after the close, status %d, %d outputs\n",
        static_cast<long long>(open_close_delay.count()),
        slow_disk_closed.close_to_exit_ms.value_or(-1), slow_disk_closed.status.value_or(-1),
        slow_disk_closed.outputs);
    const bool slow_disk_closed_well =
        slow_disk_closed.status == 0 && slow_disk_closed.outputs == 0;
    if (!slow_disk_closed_well)
      std::printf("the batch closed during the open did not end as it should\n");

    print_figure({9, "longest time the window went unanswered, 20 requests at 1 s (ms)",
                  fixed(alive.longest_gap_ms, 0), "<= 20",
                  alive.longest_gap_ms <= 20 && alive.outputs == files});
    const double exit_ms = closed.close_to_exit_ms.value_or(1e9);
    print_figure({10, "close request mid-batch to the program's exit (ms)", fixed(exit_ms, 0),
                  "<= 1000", exit_ms <= 1000 && closed_well});
    print_figure({11, "longest time the window went unanswered, names resolved in 5 s (ms)",
                  fixed(slow.longest_gap_ms, 0), "<= 100",
                  slow.longest_gap_ms <= 100 && slow.outputs == slow_files});
    const double slow_exit_ms = slow_closed.close_to_exit_ms.value_or(1e9);
    print_figure({12, "close request during a name resolution to the program's exit (ms)",
                  fixed(slow_exit_ms, 0), "<= 1000", slow_exit_ms <= 1000 && slow_closed_well});
    print_figure({14, "longest time the window went unanswered, a source opened in 10 s (ms)",
                  fixed(slow_disk.longest_gap_ms, 0), "<= 100",
                  slow_disk.longest_gap_ms <= 100 && slow_disk.outputs == 1});
    const double open_exit_ms = slow_disk_closed.close_to_exit_ms.value_or(1e9);
    print_figure({15, "close request while a source opens in 10 s to the program's exit (ms)",
                  fixed(open_exit_ms, 0), "<= 1000",
                  open_exit_ms <= 1000 && slow_disk_closed_well});
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_live_window: %s\n", error.what());
    return 1;
  }
}
