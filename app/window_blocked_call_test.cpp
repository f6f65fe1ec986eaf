// The window while one call of its batch blocks on the worker: a call of the
// disk (listing the folder, sweeping it, testing for an output, reading a
// source, writing an output) or a translation request, held at a Gate until
// the test lets it go, as a network share whose server went away or a slow
// service would hold it. The window's thread runs its event loop meanwhile
// and the log gets each line as it comes; a close ends the program at once,
// without waiting for the call.
#include <gtest/gtest.h>
#include <tk.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/testing/window_fixture.h"
#include "testing/folder_snapshot.h"
#include "testing/gate.h"
#include "testing/log_lines.h"
#include "testing/text_helpers.h"
#include "translation/paths.h"

namespace tradutor::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Operation = tradutor::test::FaultyFileSystem::Operation;
using tradutor::test::saved_lines;
using tradutor::test::summary_line;

const std::string kSubtitle = "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n";

// Which call is held: one of the disk's, the nth of its kind, or (with no
// operation) the nth translation request. Two files: the second file's
// calls come after the first file's lines.
struct HeldCall {
  const char* name;
  std::optional<Operation> operation;
  int nth;
  int files_done_before;  // whose lines are in the log while it is held
};
void PrintTo(const HeldCall& held, std::ostream* out) { *out << held.name; }

const HeldCall kHeldCalls[] = {
    {"List", Operation::kList, 1, 0},     {"Sweep", Operation::kRemoveStaleTemporaries, 1, 0},
    {"Exists", Operation::kExists, 2, 1}, {"Read", Operation::kRead, 2, 1},
    {"Translate", std::nullopt, 2, 1},    {"Write", Operation::kWriteNew, 2, 1},
};

class BlockedCallTest : public WindowTest {
 protected:
  // Two subtitles, chosen in the folder dialog; the names of their outputs
  // in the order the batch takes them.
  std::vector<std::string> subtitles() {
    for (const char* name : {"a.srt", "b.srt"}) folder_.write(name, kSubtitle);
    answer_folder_dialog(folder_.path());
    std::vector<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      outputs.push_back(to_utf8(entry.path().stem()) + ".pt.srt");
    }
    return outputs;
  }

  void hold(const HeldCall& held) {
    if (held.operation) {
      disk_.before(*held.operation, held.nth, [this](const fs::path&) { gate_.pass(); });
    } else {
      script_.transform = [this, count = 0](std::string_view text) mutable {
        if (++count == 2) gate_.pass();
        return std::string(text);
      };
    }
  }

  // Starts the batch and runs the event loop until the call is held.
  void start_and_wait_for_the_call() {
    start_choose_folder();
    ASSERT_TRUE(run_loop_until([this] { return gate_.arrivals() == 1; }));
  }

  static std::string lines_of(const std::vector<std::string>& outputs, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += saved_lines(outputs[static_cast<std::size_t>(i)]);
    return lines;
  }

  tradutor::test::Gate gate_;
};

class WhileACallBlocksTest : public BlockedCallTest,
                             public ::testing::WithParamInterface<HeldCall> {};

TEST_P(WhileACallBlocksTest, TheWindowRunsItsEventLoopAndShowsEachLineInOrder) {
  const auto outputs = subtitles();
  const std::string before = log_text();
  hold(GetParam());
  start_and_wait_for_the_call();

  // Timers fire, and the lines of the files before it reach the log, while
  // the call is still held.
  eval(
      "set ::ticks 0; proc ::tick {} { if {[incr ::ticks] < 5} { after 10 ::tick } }; "
      "after 10 ::tick");
  EXPECT_TRUE(run_loop_until([this] { return run_int({"set", "::ticks"}) == 5; }));
  const std::string while_held = before + lines_of(outputs, GetParam().files_done_before);
  EXPECT_TRUE(run_loop_until([&] { return log_text() == while_held; })) << log_text();
  EXPECT_TRUE(window_->batch_running());
  EXPECT_EQ(run({".menubar.menu_arquivo", "entrycget", 0, "-state"}), "disabled");
  EXPECT_EQ(run({".", "cget", "-cursor"}), "watch");

  gate_.open();
  wait_for_batch_end();
  EXPECT_EQ(log_text(), before + lines_of(outputs, 2) + summary_line(2));
  EXPECT_EQ(contador_tarefas_, 2);
  EXPECT_EQ(run({".menubar.menu_arquivo", "entrycget", 0, "-state"}), "normal");
}

INSTANTIATE_TEST_SUITE_P(Calls, WhileACallBlocksTest, ::testing::ValuesIn(kHeldCalls),
                         [](const auto& test) { return std::string(test.param.name); });

class ClosingWhileACallBlocksTest
    : public BlockedCallTest,
      public ::testing::WithParamInterface<std::tuple<WindowClose, HeldCall>> {};

TEST_P(ClosingWhileACallBlocksTest, EndsTheProgramWithoutWaitingForTheCall) {
  const auto& [close, held] = GetParam();
  const auto outputs = subtitles();
  hold(held);
  start_and_wait_for_the_call();
  const std::string while_held =
      log_text().substr(0, kWelcomeText.size()) + lines_of(outputs, held.files_done_before);
  ASSERT_TRUE(run_loop_until([&] { return log_text() == while_held; })) << log_text();
  record_what_is_logged();
  tradutor::test::NewFiles done;
  for (int i = 0; i < held.files_done_before; ++i) {
    done[outputs[static_cast<std::size_t>(i)]] = tradutor::test::as_written(kSubtitle);
  }
  const auto before = tradutor::test::snapshot(folder_.path());

  close.act(interp_);

  expect_the_program_ended();
  // What the program does next: it gives the batch half a second from the
  // close, then ends without it (run_program). The call is still held, so
  // the batch is not over. (Under wine, destroying the window alone can take
  // longer than that.)
  const auto asked_at = std::chrono::steady_clock::now();
  EXPECT_FALSE(window_->end_batch_within(500ms)) << "the held call came back";
  EXPECT_LT(std::chrono::steady_clock::now() - asked_at, 1s) << "the call was waited for";
  EXPECT_EQ(gate_.arrivals(), 1);
  EXPECT_EQ(tradutor::test::unexpected_changes(before, tradutor::test::snapshot(folder_.path())),
            "")
      << "what the program leaves when it ends here";

  // Let go, the worker ends without touching another file, and says nothing.
  gate_.open();
  EXPECT_TRUE(window_->end_batch_within(30s));
  EXPECT_EQ(logged(), "");
  tradutor::test::NewFiles left = done;
  if (held.operation == Operation::kWriteNew) {
    // The write had begun: it is never cut, and ends whole.
    left[outputs[1]] = tradutor::test::as_written(kSubtitle);
  }
  EXPECT_EQ(
      tradutor::test::unexpected_changes(before, tradutor::test::snapshot(folder_.path()), left),
      "");
  EXPECT_TRUE(message_boxes().empty()) << "no confirmation";
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingWhileACallBlocksTest,
                         ::testing::Combine(::testing::ValuesIn(kWindowCloses),
                                            ::testing::ValuesIn(kHeldCalls)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) + "_" +
                                  std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace tradutor::app::test
