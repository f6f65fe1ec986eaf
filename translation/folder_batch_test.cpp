/*
 * Tests the folder batch: picking a folder through a scripted chooser, translating each .srt
 * directly in it in listing order to a .pt.srt beside it, skipping sources whose output already
 * exists, and keeping a counter across batches. The fixture builds each Context from a recording
 * log, the real disk, a scripted translator and a shared counter. Tests then check the log text,
 * the requests the translator got and the folder's names afterwards. To force faults, a
 * FaultyFileSystem wraps the real disk and runs a callback before the numbered call of one
 * operation. Stops are forced either through the script or through a stop_source whose token goes
 * into the Context.
 */
#include "translation/folder_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "disk/real_file_system.h"
#include "disk/temporary_files.h"
#include "testing/faulty_file_system.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/scripted_translator.h"
#include "testing/temp_folder.h"
#include "translation/interfaces.h"
#include "translation/paths.h"

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using Operation = test::FaultyFileSystem::Operation;
using test::read_file;
using test::sorted_names;
using Names = std::vector<std::string>;

// Hands back one fixed answer for every dialog and records each title asked for, so a test can
// check the dialog's title and how often it was shown.
class ScriptedChooser : public FolderChooser {
 public:
  explicit ScriptedChooser(std::optional<fs::path> answer) : answer_(std::move(answer)) {}
  std::optional<fs::path> choose(std::string_view title) override {
    titles.emplace_back(title);
    return answer_;
  }
  // One entry per call to choose, in call order.
  Names titles;

 private:
  std::optional<fs::path> answer_;
};

using test::saved_line;
using test::summary_line;

// The log of a batch that found only earlier outputs (sorted `originals`, in
// any listing order), then the summary line.
void expect_already_translated(const test::RecordingLog& log, const Names& originals, int count) {
  Names appends = log.appends();
  // ASSERT rather than EXPECT, so a short log returns here before back() and pop_back() run on a
  // vector that may be empty.
  ASSERT_EQ(appends.size(), originals.size() + 1);
  EXPECT_EQ(appends.back(), summary_line(count));
  appends.pop_back();
  // The batch follows the system's listing order, so the lines are sorted before being compared
  // with the sorted originals; the summary was taken off first because it must come last whatever
  // the order.
  std::sort(appends.begin(), appends.end());
  Names expected;
  for (const auto& name : originals) {
    expected.push_back("O arquivo " + name + " já foi traduzido anteriormente...\n\n");
  }
  EXPECT_EQ(appends, expected);
}

// The subtitle names of a folder in the order the system lists them.
Names listing_order(const fs::path& folder) {
  Names names;
  // Lists every entry, not only subtitles, so callers use it only on folders that hold nothing but
  // sources.
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(to_utf8(entry.path().filename()));
  }
  return names;
}

class FolderBatchTest : public ::testing::Test {
 protected:
  // A fresh Context per call, all sharing contador_tarefas, which is why the counter keeps adding
  // up from one batch to the next. No stop token is passed here.
  Context context() { return Context{log, file_system, script.factory(), contador_tarefas}; }
  void run_batch(const fs::path& chosen) { translate_folder(context(), chosen); }

  // Writes the files and returns their contents by name, to check later that
  // no source was touched.
  std::map<std::string, std::string> write_sources(const Names& names) {
    std::map<std::string, std::string> contents;
    for (const auto& name : names) {
      // Each text holds its file's name, so every source differs and requests can be matched to
      // files.
      contents[name] = "1\n00:00:01,000 --> 00:00:02,000\nhello " + name + "\n";
      folder.write(name, contents[name]);
    }
    return contents;
  }
  void expect_unchanged(const std::map<std::string, std::string>& contents) {
    for (const auto& [name, content] : contents) {
      EXPECT_EQ(read_file(folder.path() / from_utf8(name)), content) << name;
    }
  }

  test::TempFolder folder;
  test::RecordingLog log;
  RealFileSystem file_system;
  test::Script script;
  int contador_tarefas = 0;
};

TEST_F(FolderBatchTest, CancellingTheDialogDoesNothing) {
  write_sources({"a.srt"});
  // Both a missing answer and an empty path must count as a cancel: no log line, no translator
  // client, no new file.
  for (const std::optional<fs::path>& answer :
       {std::optional<fs::path>(), std::optional(fs::path())}) {
    ScriptedChooser chooser(answer);
    abrir_selecionar_pasta(context(), chooser);
    EXPECT_EQ(chooser.titles, Names{"Selecionar Pasta com Arquivos .srt"});
  }
  EXPECT_TRUE(log.appends().empty());
  EXPECT_EQ(script.clients_made, 0);
  EXPECT_EQ(sorted_names(folder.path()), Names{"a.srt"});
}

TEST_F(FolderBatchTest, AChosenFolderIsTranslated) {
  const auto sources = write_sources({"Filme.srt"});
  ScriptedChooser chooser(folder.path());
  abrir_selecionar_pasta(context(), chooser);
  EXPECT_EQ(log.text(), saved_line("Filme.pt.srt") + "\n" + summary_line(1));
  expect_unchanged(sources);
}

TEST_F(FolderBatchTest, TakesOnlySubtitlesDirectlyInTheFolder) {
  // The extension is matched in any letter case, while the output is always written as lowercase
  // ".pt.srt". Names that only contain ".srt" and files in the subfolder are left alone, so three
  // requests are expected.
  const auto sources = write_sources({"a.SRT", "b.Srt", "c.srt", "d.srt.bak", "e.sub", "f.txt"});
  fs::create_directory(folder.path() / "sub");
  folder.write("sub/g.srt", "dentro");

  run_batch(folder.path());

  EXPECT_EQ(sorted_names(folder.path()),
            (Names{"a.SRT", "a.pt.srt", "b.Srt", "b.pt.srt", "c.pt.srt", "c.srt", "d.srt.bak",
                   "e.sub", "f.txt", "sub"}));
  EXPECT_EQ(sorted_names(folder.path() / "sub"), Names{"g.srt"});
  EXPECT_EQ(script.requests.size(), 3u);
  EXPECT_TRUE(log.text().ends_with(summary_line(3)));
  expect_unchanged(sources);
}

TEST_F(FolderBatchTest, FilesAreTranslatedInListingOrder) {
  write_sources({"b.srt", "c.srt", "a.srt", "d.srt"});
  std::string expected;
  Names requests;
  for (const auto& name : listing_order(folder.path())) {
    // The output name is the first letter plus ".pt.srt", which works only because every source
    // name here is one letter long.
    expected += saved_line(name.substr(0, 1) + ".pt.srt") + "\n";
    // A short source goes to the translator whole, as a single request, so the requests must match
    // the file contents in listing order.
    requests.push_back(read_file(folder.path() / name));
  }
  run_batch(folder.path());
  EXPECT_EQ(log.text(), expected + summary_line(4));
  EXPECT_EQ(script.requests, requests);
}

TEST_F(FolderBatchTest, AFolderWithoutSubtitlesSaysSo) {
  write_sources({"notas.txt", "a.srt.bak"});
  run_batch(folder.path());
  EXPECT_EQ(log.text(), "Nenhum arquivo .srt encontrado.\n");
  EXPECT_EQ(script.clients_made, 0);
}

TEST_F(FolderBatchTest, EarlierOutputsAreNamedAndTheCounterShown) {
  // An earlier output is reported under its source's name, e.g. "X.pt.srt" gives "X.srt", and
  // since nothing is translated the counter stays 0.
  write_sources({"X.pt.srt", "Y.pt.srt"});
  run_batch(folder.path());
  expect_already_translated(log, {"X.srt", "Y.srt"}, 0);
  EXPECT_TRUE(script.requests.empty());
}

TEST_F(FolderBatchTest, ASecondBatchSkipsWhatTheFirstWrote) {
  write_sources({"a.srt", "b.srt"});
  run_batch(folder.path());
  // Taken down before the second batch, so the test can show that the batch neither rewrote nor
  // touched them.
  const auto outputs =
      std::map<std::string, std::string>{{"a.pt.srt", read_file(folder.path() / "a.pt.srt")},
                                         {"b.pt.srt", read_file(folder.path() / "b.pt.srt")}};
  test::RecordingLog second;
  // Same counter, so the second summary still shows 2, carried over from the first batch.
  translate_folder(Context{second, file_system, script.factory(), contador_tarefas}, folder.path());

  expect_already_translated(second, {"a.srt", "b.srt"}, 2);
  EXPECT_EQ(script.requests.size(), 2u);
  expect_unchanged(outputs);
}

TEST_F(FolderBatchTest, TheCounterAddsUpOverBatches) {
  test::TempFolder other;
  write_sources({"a.srt", "b.srt"});
  for (const char* name : {"c.srt", "d.srt", "e.srt"}) other.write(name, name);

  run_batch(folder.path());
  EXPECT_TRUE(log.text().ends_with(summary_line(2)));
  run_batch(other.path());
  EXPECT_TRUE(log.text().ends_with(summary_line(5)));
  EXPECT_EQ(contador_tarefas, 5);
}

TEST_F(FolderBatchTest, AFailureEndsTheBatchAtThatFile) {
  const auto sources = write_sources({"a.srt", "b.srt", "c.srt"});
  const Names order = listing_order(folder.path());
  // Each short file takes one request, so failing request 2 fails the second file in listing
  // order, whatever its name.
  script.fail_on_request = 2;

  run_batch(folder.path());

  const std::string first_output = order[0].substr(0, 1) + ".pt.srt";
  EXPECT_EQ(log.text(), saved_line(first_output) + "\n" + "Erro ao traduzir o arquivo " + order[1] +
                            ": o serviço de tradução falhou.\n\n");
  EXPECT_EQ(script.requests.size(), 2u);  // the third file is never touched
  // Only the saved output counts; the failed file adds nothing.
  EXPECT_EQ(contador_tarefas, 1);
  Names expected_names{"a.srt", "b.srt", "c.srt", first_output};
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(sorted_names(folder.path()), expected_names)
      << "no output and no temporary file for the failed file";
  expect_unchanged(sources);

  // The next batch goes on where this one stopped.
  script.fail_on_request.reset();
  run_batch(folder.path());
  EXPECT_TRUE(log.text().ends_with(summary_line(3)));
}

TEST_F(FolderBatchTest, AStopLeavesTheBatchWithoutALineOrTheFileUnderWay) {
  // The file under way is a long one, stopped at its second block: what was
  // translated of it must not reach the disk.
  const auto sources = write_sources({"a.srt", "c.srt"});
  std::string long_text;
  while (long_text.size() <= 6000) long_text += "1\n00:00:01,000 --> 00:00:02,000\nhello there\n\n";
  folder.write("b.srt", long_text);
  Names order = listing_order(folder.path());
  const auto at =
      static_cast<std::size_t>(std::find(order.begin(), order.end(), "b.srt") - order.begin());
  // The `at` files listed before b.srt take one request each, so b.srt's first request is number
  // at + 1 and its second is at + 2.
  script.stop_on_request = static_cast<int>(at) + 2;
  // The expected log is built as what was there before plus this batch's lines.
  const std::string before = log.text();

  EXPECT_THROW(run_batch(folder.path()), BatchStopped);

  std::string expected_log;
  Names expected_names{"a.srt", "b.srt", "c.srt"};
  for (std::size_t i = 0; i < at; ++i) {
    const std::string output = order[i].substr(0, 1) + ".pt.srt";
    expected_log += saved_line(output) + "\n";
    expected_names.push_back(output);
  }
  // For the stopped file the only line is this progress line, with no error line and no summary
  // after it.
  expected_log += "Traduzindo o arquivo.\n";
  EXPECT_EQ(log.text(), before + expected_log) << "no error line and no summary";
  EXPECT_EQ(contador_tarefas, static_cast<int>(at));
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(sorted_names(folder.path()), expected_names)
      << "the file under way leaves no output and no temporary file";
  expect_unchanged(sources);
  EXPECT_EQ(read_file(folder.path() / "b.srt"), long_text);

  // The next batch translates the rest.
  script.stop_on_request.reset();
  run_batch(folder.path());
  EXPECT_TRUE(log.text().ends_with(summary_line(3)));
}

// The batch's own stop (Context::stop), asked for at two moments: during a
// file's last request, whose answer then comes back all the same, and during
// a file's write, which the stop does not cut.
TEST_F(FolderBatchTest, TheBatchsStopLeavesTheFileUnderWayUnwrittenAndStartsNoOther) {
  struct Case {
    const char* name;
    bool during_the_write;  // else during the request
    int outputs;
  };
  // During the request, the first file's answer still comes back but is not written, so there is
  // no output. During the write, the write completes, so there is one output and the counter goes
  // to 1.
  for (const Case& moment :
       {Case{"during the request", false, 0}, Case{"during the write", true, 1}}) {
    SCOPED_TRACE(moment.name);
    const test::TempFolder here;
    for (const char* name : {"a.srt", "b.srt"})
      here.write(name, "1\n00:00:01,000 --> 00:00:02,000\nhi\n");
    std::stop_source stop;
    test::Script stopping;
    test::FaultyFileSystem disk(file_system);
    if (moment.during_the_write) {
      // Runs before the first kWriteNew call, that is, while the first file's output is being
      // written.
      disk.before(Operation::kWriteNew, 1, [&stop](const fs::path&) { stop.request_stop(); });
    } else {
      // Asks for the stop inside the first request, then hands the text back unchanged, so the
      // answer does arrive.
      stopping.transform = [&stop](std::string_view text) {
        stop.request_stop();
        return std::string(text);
      };
    }
    test::RecordingLog quiet;
    int count = 0;

    EXPECT_THROW(translate_folder(Context{quiet, disk, stopping.factory(), count, stop.get_token()},
                                  here.path()),
                 BatchStopped);

    EXPECT_EQ(stopping.clients_made, 1) << "the second file was started";
    EXPECT_EQ(count, moment.outputs);
    // Two sources plus the outputs; any leftover temporary file would raise the count.
    EXPECT_EQ(sorted_names(here.path()).size(), 2u + static_cast<std::size_t>(moment.outputs))
        << "an output for the file under way, or a temporary file";
    // With an output saved the log got two appends; with none it got nothing.
    EXPECT_EQ(quiet.appends().size(), moment.outputs == 0 ? 0u : 2u) << quiet.text();
  }
}

// What reaches the batch without a reason of its own (no memory left, an
// error no layer foresaw) still gets a line, for a file as for the folder.
TEST_F(FolderBatchTest, AnErrorWithoutAReasonOfItsOwnStillGetsALine) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::string reason;
  };
  // Each fault maps to a fixed reason in the log line, whether it hits a file or the folder.
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); },
       "não há memória suficiente para este arquivo"},
      {"an unexpected error", [] { throw std::runtime_error("unexpected"); },
       "ocorreu um erro inesperado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder here;
    here.write("a.srt", "1\n00:00:01,000 --> 00:00:02,000\nhello\n");
    here.write("b.srt", "1\n00:00:01,000 --> 00:00:02,000\nbye\n");
    const std::string first = listing_order(here.path()).front();
    test::Script quiet_script;
    const int count_before = contador_tarefas;

    test::FaultyFileSystem reading(file_system);
    // The fault comes before the first read, so the line names the first listed file, and no
    // further read means the batch ended there.
    reading.before(Operation::kRead, 1, [&](const fs::path&) { c.fault(); });
    test::RecordingLog file_log;
    translate_folder(Context{file_log, reading, quiet_script.factory(), contador_tarefas},
                     here.path());
    EXPECT_EQ(file_log.text(), test::failure_line(first, c.reason));
    EXPECT_EQ(reading.calls(Operation::kRead), 1) << "the batch ended at the first file";

    test::FaultyFileSystem listing(file_system);
    // A fault while listing gives the folder's own error line, naming it by display_name.
    listing.before(Operation::kList, 1, [&](const fs::path&) { c.fault(); });
    test::RecordingLog folder_log;
    translate_folder(Context{folder_log, listing, quiet_script.factory(), contador_tarefas},
                     here.path());
    EXPECT_EQ(folder_log.text(),
              "Erro ao abrir a pasta " + display_name(here.path()) + ": " + c.reason + ".\n\n");

    EXPECT_TRUE(quiet_script.requests.empty());
    EXPECT_EQ(contador_tarefas, count_before);
    // Neither run may leave an output or a temporary file behind.
    EXPECT_EQ(sorted_names(here.path()), (Names{"a.srt", "b.srt"}));
  }
}

TEST_F(FolderBatchTest, TheFolderIsSweptBeforeAnyFileIsTranslatedAndItsFailuresAreSilent) {
  struct Case {
    const char* name;
    std::function<void()> fault;  // what the sweep meets; nothing when empty
  };
  // An empty fault lets the sweep run for real; the other two throw before it runs, first a
  // Failure and then a different exception.
  const Case cases[] = {
      {"a sweep that works", nullptr},
      {"a sweep that fails", [] { throw Failure("o disco falhou"); }},
      {"a sweep that throws something else", [] { throw std::runtime_error("inesperado"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder here;
    here.write("a.srt", "1\n00:00:01,000 --> 00:00:02,000\nhello\n");
    const std::string stale = temporary_name(1);
    const std::string fresh = temporary_name(2);
    here.write(stale, "meia tradução");
    // Dated a minute past kStaleAfter, so only this one is old enough for the sweep; the fresh one
    // must survive in every case.
    fs::last_write_time(here.path() / stale,
                        fs::file_time_type::clock::now() - kStaleAfter - std::chrono::minutes(1));
    here.write(fresh, "sendo gravado por outro programa");
    test::FaultyFileSystem faulty(file_system);
    if (c.fault)
      faulty.before(Operation::kRemoveStaleTemporaries, 1, [&](const fs::path&) { c.fault(); });
    test::RecordingLog quiet;
    const int count_before = contador_tarefas;

    translate_folder(Context{quiet, faulty, script.factory(), contador_tarefas}, here.path());

    EXPECT_EQ(quiet.text(), saved_line("a.pt.srt") + "\n" + summary_line(count_before + 1));
    // Listed, then swept, then the first file looked at.
    const auto& calls = faulty.history();
    // ASSERT guards the indexing below against a shorter history.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], Operation::kList);
    EXPECT_EQ(calls[1], Operation::kRemoveStaleTemporaries);
    EXPECT_EQ(faulty.calls(Operation::kRemoveStaleTemporaries), 1);
    Names expected = {"a.pt.srt", "a.srt", fresh};
    // The fault is thrown before the sweep runs, so the stale file stays, yet the batch still
    // translates and logs no line for it.
    if (c.fault) expected.push_back(stale);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted_names(here.path()), expected);
  }
}

TEST_F(FolderBatchTest, AFolderThatCannotBeListedIsReported) {
  const fs::path gone = folder.path() / "sumiu";
  // A folder that is not there is reported under to_utf8 of its path, with the "not found" reason.
  run_batch(gone);
  EXPECT_EQ(log.text(),
            "Erro ao abrir a pasta " + to_utf8(gone) + ": a pasta não foi encontrada.\n\n");
}

}  // namespace
}  // namespace tradutor
