// Rows of the fault matrix through the real window and its running event
// loop, with the real Google client behind it (against local fake services).
// Batch after batch is chosen from the "Arquivo" menu by events the loop
// handles — strange file names, a file that is not UTF-8, a blocked service,
// no connection, a FIFO named like a subtitle — and then a healthy batch; at
// the end "Sair" ends the loop. Each batch must add exactly its lines to the
// log, keep its folder as it was plus its complete outputs, run no name as a
// command, raise no toolkit error; and the loop must go on to the next.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tcl_command.h"
#include "app/testing/window_fixture.h"
#include "google/google_client.h"
#include "testing/folder_snapshot.h"
#include "testing/hostile_names.h"
#include "testing/log_lines.h"
#include "testing/service/fake_translate_service.h"
#include "testing/service/fake_translation.h"
#include "testing/service/refusing_port.h"
#include "testing/service/trusted_fake_service.h"
#include "testing/temp_folder.h"
#include "translation/names.h"
#include "translation/paths.h"

#ifdef __linux__
#include <sys/stat.h>
#endif

namespace tradutor::app::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::IsEmpty;
using tradutor::test::failure_line;
using tradutor::test::saved_lines;
using tradutor::test::summary_line;
using tradutor::test::TempFolder;
using Fault = tradutor::test::Fault;

const std::string kSubtitle = "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n";

// One batch: its folder, the fault it meets and what it must give.
struct Batch {
  fs::path folder;
  std::function<void()> arm = {};  // makes the fault just before the batch
  std::string lines = {};          // what it appends to the log
  tradutor::test::NewFiles added = {};
  tradutor::test::FolderSnapshot before = {};
  // What was seen once it had run.
  std::string log_after = {};
  tradutor::test::FolderSnapshot after = {};
};

class WindowFaultTest : public WindowTest {
 protected:
  // Each file's client is a real one, sent where base_url_ says, watching
  // the window's stop.
  TranslatorFactory translators(const std::stop_token& stop) override {
    return [this, stop]() -> std::unique_ptr<Translator> {
      GoogleTranslatorOptions options;
      options.stop = stop;
      options.googleapis_base = base_url_;
      options.clients5_base = base_url_;
      options.connect_timeout = 500ms;
      options.request_timeout = 1500ms;
      options.pause = [](std::chrono::milliseconds) {};
      return std::make_unique<GoogleTranslator>(options);
    };
  }

  fs::path new_folder(std::string_view name) {
    fs::path path = folder_.path() / from_utf8(name);
    fs::create_directory(path);
    return path;
  }

  // Chooses "Escolher Pasta" for each batch in turn, and "Sair" after the
  // last, all through events of the running loop; returns when the loop ends.
  void run_in_the_event_loop(std::vector<Batch>& batches) {
    std::size_t next = 0;
    define_command(interp_, "::reliability::next_batch", [this, &batches, &next] {
      if (next > 0) {
        batches[next - 1].log_after = log_text();
        batches[next - 1].after = tradutor::test::snapshot(batches[next - 1].folder);
      }
      if (next == batches.size()) {
        call(interp_, {"after", 0, ".menubar.menu_arquivo", "invoke", 1});  // "Sair"
        return;
      }
      Batch& batch = batches[next++];
      if (batch.arm) batch.arm();
      answer_folder_dialog(batch.folder);
      // "Escolher Pasta": the batch runs on the window's worker while the
      // loop goes on; the next batch is chosen once its end has reached the
      // window.
      call(interp_, {".menubar.menu_arquivo", "invoke", 0});
      call(interp_, {"after", 0, "::reliability::when_done"});
    });
    define_command(interp_, "::reliability::when_done", [this] {
      call(interp_,
           {"after", window_->batch_running() ? 10 : 0,
            window_->batch_running() ? "::reliability::when_done" : "::reliability::next_batch"});
    });
    // A guard against a hang, not a measure.
    eval("after 120000 {set ::reliability_gave_up 1; destroy .}");
    call(interp_, {"after", 0, "::reliability::next_batch"});
    Tk_MainLoop();
    EXPECT_EQ(next, batches.size()) << "the event loop stopped before the last batch";
    EXPECT_EQ(Tcl_GetVar(interp_, "::reliability_gave_up", TCL_GLOBAL_ONLY), nullptr)
        << "the batches did not end";
  }

  tradutor::test::TrustedFakeService healthy_;
  tradutor::test::TrustedFakeService blocked_;
  tradutor::test::RefusingPort gone_;  // refuses every connection
  std::string base_url_ = healthy_.base_url();
};

// Runs the test in a fresh, empty current folder, where a name run by
// mistake as a command ("exec touch injected") would leave its file.
class InFreshCurrentFolder {
 public:
  InFreshCurrentFolder() : previous_(fs::current_path()) { fs::current_path(folder_.path()); }
  ~InFreshCurrentFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }
  std::vector<std::string> entries() const { return tradutor::test::sorted_names(folder_.path()); }

 private:
  tradutor::test::TempFolder folder_;
  fs::path previous_;
};

TEST_F(WindowFaultTest, TheLoopGoesOnThroughEveryFaultAndTheNextBatchWorks) {
  const InFreshCurrentFolder current;
  blocked_.fail_host(tradutor::test::FakeHost::kGoogleapis, Fault::http_status(429));
  blocked_.fail_host(tradutor::test::FakeHost::kClients5, Fault::http_status(429));
  std::vector<Batch> batches;
  int count = 0;

  // Names that would do something if they ever became Tcl script, and names
  // that are hard to show.
  {
    Batch batch{new_folder("nomes")};
    for (const char* name : tradutor::test::kHostileNames) {
      TempFolder::write_at(batch.folder / from_utf8(name), kSubtitle);
    }
    for (const auto& entry : fs::directory_iterator(batch.folder)) {
      const std::string output = without_extension(to_utf8(entry.path().filename())) + ".pt.srt";
      batch.lines += saved_lines(display_text(output));
      batch.added[output] = tradutor::test::fake_output(kSubtitle);
      ++count;
    }
    batch.lines += summary_line(count);
    batches.push_back(std::move(batch));
  }
  {
    Batch batch{new_folder("binario")};
    const std::string name = "[exec touch injected] velho $x.srt";
    TempFolder::write_at(batch.folder / from_utf8(name), std::string("\x1F\x8B\x08\0\0\0\0", 7));
    batch.lines = failure_line(name, "o arquivo não parece ser um texto de legendas");
    batches.push_back(std::move(batch));
  }
  {
    Batch batch{new_folder("bloqueado"), [this] { base_url_ = blocked_.base_url(); }};
    TempFolder::write_at(batch.folder / "Filme.srt", kSubtitle);
    batch.lines = failure_line("Filme.srt",
                               "o serviço de tradução está recusando pedidos deste computador por "
                               "enquanto; tente novamente mais tarde");
    batches.push_back(std::move(batch));
  }
  {
    Batch batch{new_folder("sem conexão"), [this] { base_url_ = gone_.base_url(); }};
    TempFolder::write_at(batch.folder / "Filme.srt", kSubtitle);
    batch.lines = failure_line("Filme.srt", "sem conexão com o serviço de tradução");
    batches.push_back(std::move(batch));
  }
#ifdef __linux__
  {
    // Reading it once froze the window for ever.
    Batch batch{new_folder("fila"), [this] { base_url_ = healthy_.base_url(); }};
    ASSERT_EQ(mkfifo((batch.folder / "fila.srt").c_str(), 0644), 0);
    batch.lines = failure_line("fila.srt", "não é um arquivo comum");
    batches.push_back(std::move(batch));
  }
#endif
  {
    Batch batch{new_folder("depois"), [this] { base_url_ = healthy_.base_url(); }};
    TempFolder::write_at(batch.folder / "Filme.srt", kSubtitle);
    batch.lines = saved_lines("Filme.pt.srt") + summary_line(count + 1);
    batch.added["Filme.pt.srt"] = tradutor::test::fake_output(kSubtitle);
    batches.push_back(std::move(batch));
  }
  for (Batch& batch : batches) batch.before = tradutor::test::snapshot(batch.folder);

  run_in_the_event_loop(batches);

  std::string previous = std::string(kWelcomeText);
  for (const Batch& batch : batches) {
    SCOPED_TRACE(to_utf8(batch.folder.filename()));
    EXPECT_EQ(batch.log_after, previous + batch.lines);
    previous = batch.log_after;
    EXPECT_EQ(tradutor::test::unexpected_changes(batch.before, batch.after, batch.added), "");
  }
  EXPECT_EQ(contador_tarefas_, count + 1);
  EXPECT_THAT(message_boxes(), IsEmpty());
  EXPECT_THAT(current.entries(), IsEmpty()) << "a name was run as a command";
}

}  // namespace
}  // namespace tradutor::app::test
