// The window while a batch runs, with the real client behind it and a local
// fake of the service that holds each answer until the test lets it go:
// what a user sees and can do meanwhile. The batch runs on the window's
// worker; what the tests do "during" it, they do from a probe, a Tcl command
// on a timer, which the event loop runs meanwhile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tk.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/tcl_command.h"
#include "app/testing/window_fixture.h"
#include "google/google_client.h"
#include "testing/folder_snapshot.h"
#include "testing/log_lines.h"
#include "testing/service/fake_translation.h"
#ifndef _WIN32
#include "testing/service/slow_resolver.h"
#endif
#include "testing/service/trusted_fake_service.h"
#include "translation/paths.h"

namespace tradutor::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using tradutor::test::saved_lines;
using tradutor::test::summary_line;
using Fault = tradutor::test::Fault;
using FakeHost = tradutor::test::FakeHost;
#ifndef _WIN32
using tradutor::test::release_held_names;
using tradutor::test::slow_resolutions;
using tradutor::test::SlowResolutions;
#endif

const std::string kSubtitle = "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n";

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The entries that start a command, and "Sair".
struct EntryStates {
  std::string escolher_pasta, sair, sobre, versao;
  bool operator==(const EntryStates&) const = default;
};
void PrintTo(const EntryStates& states, std::ostream* out) {
  *out << "Escolher Pasta " << states.escolher_pasta << ", Sair " << states.sair << ", Sobre "
       << states.sobre << ", Versão " << states.versao;
}
const EntryStates kIdle{"normal", "normal", "normal", "normal"};
const EntryStates kBusy{"disabled", "normal", "disabled", "disabled"};

// What the window showed at one moment.
struct Seen {
  std::size_t requests = 0;  // that the service had received
  std::string log;
  EntryStates entries;
  std::string cursor;      // of the window
  std::string log_cursor;  // of the log
};

class WindowDuringBatchTest : public WindowTest {
 protected:
  // Each file's client is a real one that watches the window's stop, as
  // the program's own does.
  TranslatorFactory translators(const std::stop_token& stop) override {
    return [this, stop]() -> std::unique_ptr<Translator> {
      std::string base = service_.base_url();
      const std::string address = "127.0.0.1";
      base.replace(base.find(address), address.size(), service_host_);
      GoogleTranslatorOptions options;
      options.googleapis_base = base;
      options.clients5_base = base;
      options.stop = stop;
      return std::make_unique<GoogleTranslator>(options);
    };
  }

  // A folder of `count` subtitles, a.srt, b.srt..., chosen in the folder
  // dialog; the names of their outputs in the order the batch takes them
  // (the order the system lists the folder in).
  std::vector<std::string> subtitles(int count) {
    for (int i = 0; i < count; ++i) {
      folder_.write(std::string(1, static_cast<char>('a' + i)) + ".srt", kSubtitle);
    }
    answer_folder_dialog(folder_.path());
    std::vector<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      outputs.push_back(to_utf8(entry.path().stem()) + ".pt.srt");
    }
    return outputs;
  }

  // The log lines of these outputs, in order.
  static std::string saved_lines_of(const std::vector<std::string>& outputs, std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) lines += saved_lines(outputs[i]);
    return lines;
  }

  EntryStates entries() {
    return {run({".menubar.menu_arquivo", "entrycget", 0, "-state"}),
            run({".menubar.menu_arquivo", "entrycget", 1, "-state"}),
            run({".menubar.menu_ajuda", "entrycget", 0, "-state"}),
            run({".menubar.menu_ajuda", "entrycget", 1, "-state"})};
  }

  Seen look() {
    return {service_.request_count(), log_text(), entries(), run({".", "cget", "-cursor"}),
            run({".process_text", "cget", "-cursor"})};
  }

  // Until the batch ends, `probe` runs every 10 ms, from the event loop.
  void during_the_batch(std::function<void()> probe) {
    define_command(interp_, "::test::probe", [this, probe = std::move(probe)] {
      probe();
      if (Tk_MainWindow(interp_) != nullptr) call(interp_, {"after", 10, "::test::probe"});
    });
    call(interp_, {"after", 10, "::test::probe"});
  }

  // Every answer waits for the test's release(N): what a test sees "while
  // request N is under way" is seen while it is.
  static tradutor::test::FakeTranslateService::Options holding() {
    tradutor::test::FakeTranslateService::Options options;
    options.latency = 100ms;
    options.hold_answers = true;
    return options;
  }
  tradutor::test::TrustedFakeService service_{holding()};
  // The name the clients reach the service by.
  std::string service_host_ = "127.0.0.1";
};

TEST_F(WindowDuringBatchTest, EachFileIsShownAsItIsSavedAndTheEntriesWaitForTheEnd) {
  const auto outputs = subtitles(3);
  const std::string before = log_text();
  std::vector<Seen> seen;  // at each request's arrival, while it is held
  during_the_batch([&] {
    if (service_.request_count() > seen.size()) {
      seen.push_back(look());
      service_.release(static_cast<int>(seen.size()));
    }
  });

  invoke_choose_folder();

  ASSERT_EQ(seen.size(), 3u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("while request " + std::to_string(i + 1) + " was under way");
    EXPECT_EQ(count_of(seen[i].log, "O arquivo traduzido foi salvo como:"), i)
        << "every file before it is in the log: " << seen[i].log;
    EXPECT_EQ(seen[i].entries, kBusy);
    EXPECT_EQ(seen[i].cursor, "watch");
    EXPECT_EQ(seen[i].log_cursor, "watch");
  }
  EXPECT_EQ(log_text(), before + saved_lines_of(outputs, 3) + summary_line(3))
      << "the same lines as ever, in the same order";
  EXPECT_EQ(entries(), kIdle);
  EXPECT_EQ(run({".", "cget", "-cursor"}), "");
  EXPECT_EQ(run({".process_text", "cget", "-cursor"}), "xterm");
}

TEST_F(WindowDuringBatchTest, TheEntriesComeBackAfterABatchThatFailed) {
  subtitles(1);
  service_.fail_host(FakeHost::kGoogleapis, Fault::http_status(429));
  service_.fail_host(FakeHost::kClients5, Fault::http_status(429));
  service_.release_all();
  std::vector<EntryStates> during;
  during_the_batch([&] { during.push_back(entries()); });

  invoke_choose_folder();

  EXPECT_THAT(log_text(), HasSubstr("Erro ao traduzir o arquivo a.srt: "));
  ASSERT_FALSE(during.empty());
  EXPECT_EQ(during.front(), kBusy);
  EXPECT_EQ(entries(), kIdle);
  EXPECT_EQ(run({".", "cget", "-cursor"}), "");
}

TEST_F(WindowDuringBatchTest, CommandsThatArriveDuringABatchStartNothing) {
  const auto outputs = subtitles(2);
  const std::string before = log_text();
  bool tried = false;
  during_the_batch([&] {
    service_.release(static_cast<int>(service_.request_count()));
    if (tried || service_.request_count() == 0) return;
    tried = true;
    // A click queued before the entries were disabled, a script's invoke.
    for (const char* command :
         {"::tradutor::abrir_selecionar_pasta", "::tradutor::sobre", "::tradutor::versao"}) {
      run({command});
    }
    run({".menubar.menu_arquivo", "invoke", 0});
    run({".menubar.menu_ajuda", "invoke", 0});
    run({".menubar.menu_ajuda", "invoke", 1});
  });

  invoke_choose_folder();

  EXPECT_TRUE(tried);
  EXPECT_EQ(folder_dialogs().size(), 1u) << "no second folder dialog";
  EXPECT_TRUE(message_boxes().empty()) << "no box may open over a batch";
  EXPECT_EQ(service_.request_count(), 2u);
  EXPECT_EQ(log_text(), before + saved_lines_of(outputs, 2) + summary_line(2));
  // Once the batch is over, they work again.
  run({".menubar.menu_ajuda", "invoke", 0});
  EXPECT_EQ(message_boxes().size(), 1u);
}

using Close = WindowClose;
const auto& kCloses = kWindowCloses;

class ClosingDuringABatchTest : public WindowDuringBatchTest,
                                public ::testing::WithParamInterface<Close> {};

TEST_P(ClosingDuringABatchTest, EndsTheProgramWithOnlyCompleteOutputs) {
  const auto outputs = subtitles(3);
  const auto before = tradutor::test::snapshot(folder_.path());
  record_what_is_logged();
  bool closed = false;
  service_.release(1);  // the second answer is held: the close comes meanwhile
  during_the_batch([&] {
    // Once the first file's lines have reached the log, which they do
    // through the event loop.
    if (!closed && service_.request_count() == 2 &&
        log_text().ends_with(saved_lines_of(outputs, 1))) {
      closed = true;
      GetParam().act(interp_);
    }
  });

  invoke_choose_folder();

  EXPECT_TRUE(closed);
  expect_the_program_ended();
  EXPECT_EQ(service_.request_count(), 2u) << "the third file is never started";
  EXPECT_EQ(
      tradutor::test::unexpected_changes(before, tradutor::test::snapshot(folder_.path()),
                                         {{outputs[0], tradutor::test::fake_output(kSubtitle)}}),
      "")
      << "the file under way gets no output and leaves no temporary file";
  EXPECT_EQ(logged(), saved_lines_of(outputs, 1)) << "nothing is said of the stop";
  EXPECT_TRUE(message_boxes().empty()) << "no confirmation";
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingDuringABatchTest, ::testing::ValuesIn(kCloses),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A close asked for while the folder dialog is open (Tk's own dialog runs
// an event loop inside the command): the window goes once the dialog has
// returned, however it ends, and no batch starts. An error of the dialog
// still reaches the command's caller, as any command's does.
struct DialogEnd {
  const char* name;
  const char* dialog;  // the folder dialog's stand-in: closes, then what it does
  const char* error;   // what the menu entry's command ends with; "" for none
};
void PrintTo(const DialogEnd& end, std::ostream* out) { *out << end.name; }

class ClosingDuringTheFolderDialogTest
    : public WindowDuringBatchTest,
      public ::testing::WithParamInterface<std::tuple<Close, DialogEnd>> {};

TEST_P(ClosingDuringTheFolderDialogTest, EndsTheProgramWithNoBatch) {
  const auto& [close, end] = GetParam();
  define_command(interp_, "::test::close", [this, act = close.act] { act(interp_); });
  subtitles(1);
  const auto before = tradutor::test::snapshot(folder_.path());
  eval(end.dialog);

  std::string error;
  try {
    call(interp_, {".menubar.menu_arquivo", "invoke", 0});
  } catch (const TclError& failure) {
    error = failure.what();
  }

  if (*end.error == '\0') {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_THAT(error, HasSubstr(end.error));
  }
  EXPECT_FALSE(window_->batch_running());
  expect_the_program_ended();
  EXPECT_EQ(service_.request_count(), 0u);
  EXPECT_EQ(tradutor::test::unexpected_changes(before, tradutor::test::snapshot(folder_.path())),
            "");
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingDuringTheFolderDialogTest,
                         ::testing::Combine(::testing::ValuesIn(kCloses),
                                            ::testing::Values(
                                                // The folder dialog itself fails.
                                                DialogEnd{"TheDialogFails", R"tcl(
              proc tk_chooseDirectory {args} {
                lappend ::folder_dialogs $args
                ::test::close
                error "o diálogo falhou"
              }
            )tcl",
                                                          "o diálogo falhou"},
                                                // The dialog answers a folder of subtitles.
                                                DialogEnd{"TheDialogAnswers", R"tcl(
              proc tk_chooseDirectory {args} {
                lappend ::folder_dialogs $args
                ::test::close
                return $::folder_answer
              }
            )tcl",
                                                          ""})),
                         [](const auto& test_case) {
                           return std::string(std::get<0>(test_case.param).name) + "_" +
                                  std::get<1>(test_case.param).name;
                         });

#ifndef _WIN32  // the slow names are Linux's (testing/service/slow_resolver.h)
// The same while the first file's name resolution is never answered, as on a
// network whose name server is gone: the program ends without waiting for it.
using ClosingDuringANameResolutionTest = ClosingDuringABatchTest;

TEST_P(ClosingDuringANameResolutionTest, EndsTheProgramWithoutWaitingForTheName) {
  service_host_ = "held.slow.test";
  subtitles(2);
  const auto before = tradutor::test::snapshot(folder_.path());
  record_what_is_logged();
  const SlowResolutions at_start = slow_resolutions();
  const auto held = [&] {
    const SlowResolutions now = slow_resolutions();
    return SlowResolutions{now.begun - at_start.begun, now.ended - at_start.ended};
  };
  std::optional<std::chrono::steady_clock::time_point> closed_at;
  during_the_batch([&] {
    if (!closed_at && held() == SlowResolutions{1, 0}) {
      closed_at = std::chrono::steady_clock::now();
      GetParam().act(interp_);
    }
  });

  invoke_choose_folder();
  const auto ended_at = std::chrono::steady_clock::now();

  ASSERT_TRUE(closed_at.has_value());
  EXPECT_LT(ended_at - *closed_at, 1s);
  EXPECT_EQ(held(), (SlowResolutions{1, 0})) << "the name was waited for";
  release_held_names();
  expect_the_program_ended();
  EXPECT_EQ(service_.request_count(), 0u);
  EXPECT_EQ(tradutor::test::unexpected_changes(before, tradutor::test::snapshot(folder_.path())),
            "");
  EXPECT_EQ(logged(), "") << "nothing is said of the stop";
  EXPECT_TRUE(message_boxes().empty()) << "no confirmation";
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingDuringANameResolutionTest, ::testing::ValuesIn(kCloses),
                         [](const auto& test_case) { return std::string(test_case.param.name); });
#endif

TEST_F(WindowDuringBatchTest, AStopDuringAPauseBeforeANewTryEndsItThere) {
  subtitles(1);
  service_.set_latency(0ms);
  service_.release_all();
  // A server error: the client tries again on the same endpoint after a
  // pause of two seconds.
  service_.fail_request(1, Fault::http_status(503));
  const auto before = tradutor::test::snapshot(folder_.path());
  std::optional<std::chrono::steady_clock::time_point> answered;
  during_the_batch([&] {
    if (service_.request_count() == 0) return;
    if (!answered) answered = std::chrono::steady_clock::now();
    // Well inside the pause: the error's answer came at once.
    if (std::chrono::steady_clock::now() - *answered > 300ms) {
      call(interp_, {".menubar.menu_arquivo", "invoke", 1});
    }
  });

  invoke_choose_folder();

  expect_the_program_ended();
  EXPECT_EQ(service_.request_count(), 1u) << "the new try is never sent";
  EXPECT_EQ(tradutor::test::unexpected_changes(before, tradutor::test::snapshot(folder_.path())),
            "");
}

}  // namespace
}  // namespace tradutor::app::test
