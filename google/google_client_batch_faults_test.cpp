// The network and service rows of the fault matrix: a whole batch with the
// real Google client against a local fake service (or a port where nothing
// answers), one fault each. Every row holds the same invariants as the file
// rows (folder_batch_faults_test.cpp): the folder holds what it held plus
// the complete outputs, no partial or temporary file; the log holds one
// Portuguese line naming the file and the cause; and a next batch, with the
// same program state once the service is back, works.
//
// The faults are real: real sockets, real HTTP, real time-outs (made short
// so the rows run fast); only the retry pauses are recorded, not waited out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "disk/real_file_system.h"
#include "google/google_client.h"
#include "testing/folder_snapshot.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/sample_subtitles.h"
#include "testing/service/fake_translate_service.h"
#include "testing/service/fake_translation.h"
#include "testing/service/refusing_port.h"
#include "testing/service/service_reasons.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/folder_batch.h"
#include "translation/paths.h"

#ifndef _WIN32
#include "testing/service/full_backlog_listener.h"
#endif

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using test::failure_line;
using test::saved_lines;
using test::summary_line;
using Fault = test::Fault;
using FakeEndpoint = test::FakeEndpoint;
using Kind = Fault::Kind;

using test::kAllBlocked;
using test::kInvalid;
using test::kNoConnection;
using test::kTimedOut;

const std::string kSubtitle =
    "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n\n"
    "2\n00:00:05,000 --> 00:00:07,500\n- Where is the cat?\n- Here!\n";

constexpr std::size_t kAnswerLimit = 1024 * 1024;

// What a translation holds on the disk (line ends as the system writes them).
std::string translated(std::string_view source) {
  return test::as_written(test::fake_translate(source, "pt"));
}

// Everything one row works with; fresh for every row.
struct Bench {
  test::FakeTranslateService service;
  // Where clients go for the next batch: the service is back.
  test::FakeTranslateService healthy;
  // Where clients go: the fake service unless a row points them elsewhere.
  std::string base_url;
#ifndef _WIN32
  std::optional<test::FullBacklogListener> no_answer;
#endif
  std::optional<test::RefusingPort> refusing;
  std::vector<std::chrono::milliseconds> pauses;
  // Short, so that the rows that wait for the service end fast; a row about
  // something else gives more.
  std::chrono::milliseconds request_timeout = 1500ms;
  std::chrono::seconds stall_time = 1s;
  test::TempFolder folder;
  test::TempFolder next_folder;
  RealFileSystem file_system;
  test::RecordingLog log;
  int contador_tarefas = 0;

  Bench() : base_url(service.base_url()) {}

  // The clients' options: the service at `base_url`, short time-outs,
  // recorded pauses.
  GoogleTranslatorOptions options() {
    GoogleTranslatorOptions options;
    options.googleapis_base = base_url;
    options.clients5_base = base_url;
    options.connect_timeout = 500ms;
    options.request_timeout = request_timeout;
    // Far below the real limit, so that an answer past it is quick to make.
    options.max_answer_bytes = kAnswerLimit;
    options.stall_time = stall_time;
    options.pause = [this](std::chrono::milliseconds pause) { pauses.push_back(pause); };
    return options;
  }
  // The program's factory, made for each batch with the options of the moment.
  TranslatorFactory factory() { return google_translator_factory(options()); }
  Context context(Log& to) { return Context{to, file_system, factory(), contador_tarefas}; }
};

struct ServiceRow {
  std::string name;
  std::function<void(Bench&)> arm;  // makes the fault
  std::string reason;               // empty: the file is translated all the same
  bool long_file = false;           // a file of several blocks instead of one
};

void PrintTo(const ServiceRow& row, std::ostream* out) { *out << row.name; }

class ServiceFaultTest : public ::testing::TestWithParam<ServiceRow> {};

TEST_P(ServiceFaultTest, KeepsEverythingAndSaysWhatHappened) {
  const ServiceRow& row = GetParam();
  Bench bench;
  const std::string name = row.long_file ? "Longo.srt" : "Filme.srt";
  const std::string source =
      row.long_file ? test::sample_subtitle({.cues = 400, .seed = 5}) : kSubtitle;
  bench.folder.write(name, source);
  bench.folder.write("notas.txt", "não é legenda");
  row.arm(bench);
  const test::FolderSnapshot before = test::snapshot(bench.folder.path());

  translate_folder(bench.context(bench.log), bench.folder.path());

  const std::string announced = row.long_file ? "Traduzindo o arquivo.\n" : "";
  const std::string output = name.substr(0, name.size() - 4) + ".pt.srt";
  test::NewFiles added;
  if (row.reason.empty()) {
    EXPECT_EQ(bench.log.text(), announced + saved_lines(output) + summary_line(1));
    added[output] = translated(source);
  } else {
    EXPECT_EQ(bench.log.text(), announced + failure_line(name, row.reason));
  }
  EXPECT_EQ(test::unexpected_changes(before, test::snapshot(bench.folder.path()), added), "");

  // The service is back; the same program goes on.
  bench.base_url = bench.healthy.base_url();
  bench.next_folder.write("Depois.srt", kSubtitle);
  test::RecordingLog next;
  const int count_before = bench.contador_tarefas;
  translate_folder(bench.context(next), bench.next_folder.path());
  EXPECT_EQ(next.text(), saved_lines("Depois.pt.srt") + summary_line(count_before + 1));
  EXPECT_EQ(test::read_file(bench.next_folder.path() / "Depois.pt.srt"), translated(kSubtitle));
}

void on_every_endpoint(Bench& bench, Fault fault) {
  bench.service.fail_host(test::FakeHost::kGoogleapis, fault);
  bench.service.fail_host(test::FakeHost::kClients5, fault);
}

std::function<void(Bench&)> everywhere(Fault fault) {
  return [fault](Bench& bench) { on_every_endpoint(bench, fault); };
}

std::function<void(Bench&)> on_first_endpoint(Fault fault) {
  return [fault](Bench& bench) { bench.service.fail_endpoint(FakeEndpoint::kDictChromeEx, fault); };
}

// Requests `first` to `last` (1-based) get `fault`.
std::function<void(Bench&)> on_requests(int first, int last, Fault fault) {
  return [=](Bench& bench) {
    for (int request = first; request <= last; ++request)
      bench.service.fail_request(request, fault);
  };
}

const std::string kUnavailable =
    "o serviço de tradução está indisponível no momento (erro HTTP 503)";

// Each row is a way a file's batch ends that the client's own tests
// (google_client_faults_test.cpp, google_client_test.cpp) cannot show: the
// reason as the log gives it, what is on the disk afterwards, the next
// batch. Each kind of answer that only gives way to the next endpoint, or
// fails with one of these reasons, is the client's to test, once.
std::vector<ServiceRow> service_rows() {
  std::vector<ServiceRow> rows = {
      // The network.
      {"ConnectionRefused", [](Bench& b) { b.base_url = b.refusing.emplace().base_url(); },
       kNoConnection},
      // ".invalid" never resolves (RFC 6761).
      {"NameThatDoesNotResolve", [](Bench& b) { b.base_url = "http://nao-existe.invalid"; },
       kNoConnection},
      {"NoAnswerAtAll", on_first_endpoint(Fault::of(Kind::kHang)), kTimedOut},
      // The service refusing this computer.
      {"TooManyRequestsOnEveryEndpoint", everywhere(Fault::http_status(429)), kAllBlocked},
      // The output comes from the other host, in its own answer shape.
      {"RedirectToTheSorryPage",
       [](Bench& b) { b.service.fail_host(test::FakeHost::kGoogleapis, Fault::http_status(302)); },
       ""},
      // The service failing, or answering with something that is no translation.
      {"UnavailableOnEveryEndpoint", everywhere(Fault::http_status(503)), kUnavailable},
      {"BadRequestOnEveryEndpoint", everywhere(Fault::http_status(400)),
       "o serviço de tradução recusou o pedido (erro HTTP 400)"},
      // A page with status 200 is never written as a subtitle.
      {"HtmlWithStatus200OnTheFirstEndpoint", on_first_endpoint(Fault::of(Kind::kHtmlPage)), ""},
      {"HtmlWithStatus200Everywhere", everywhere(Fault::of(Kind::kHtmlPage)), kInvalid},
      {"ATransliterationRow", everywhere(Fault::of(Kind::kTransliteration)), ""},
      // Past the client's limit for the answer to at most 5000 characters.
      // The row is about size, not time: the megabyte each endpoint sends
      // before the client gives up gets all the time a busy machine needs.
      {"AnAnswerFarLargerThanTheRequestEverywhere",
       [](Bench& b) {
         b.request_timeout = 60s;
         b.stall_time = 20s;
         on_every_endpoint(b, Fault::huge_answer(2 * kAnswerLimit));
       },
       "a resposta do serviço de tradução é grande demais"},
      // The first two blocks are translated; nothing of them may be written.
      {"NoTextFromEveryEndpointForTheThirdBlockOfALongFile",
       on_requests(3, 6, Fault::of(Kind::kNoText)), kInvalid, true},
      {"GarbageFromEveryEndpointForTheThirdBlockOfALongFile",
       on_requests(3, 6, Fault::of(Kind::kMalformedJson)), kInvalid, true},
      {"BlockedForEveryEndpointHalfwayThroughALongFile", on_requests(3, 6, Fault::http_status(429)),
       kAllBlocked, true},
  };
#ifndef _WIN32
  rows.push_back({"ConnectTimeOut", [](Bench& b) { b.base_url = b.no_answer.emplace().base_url(); },
                  kTimedOut});
#endif
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Service, ServiceFaultTest, ::testing::ValuesIn(service_rows()),
                         [](const ::testing::TestParamInfo<ServiceRow>& row) {
                           return row.param.name;
                         });

// A whole run of the program against a service that blocks translate.googleapis.com:
// one factory for every batch, as the program makes it once at start-up.
TEST(ServiceBlockTest, ABlockedHostCostsOneRequestPerEndpointOverTheWholeRun) {
  Bench bench;
  const TranslatorFactory factory = bench.factory();  // one for the whole run
  const auto batch = [&](test::TempFolder& folder, int files) {
    for (int i = 1; i <= files; ++i) {
      folder.write("Episódio " + std::to_string(i) + ".srt", kSubtitle);
    }
    test::RecordingLog log;
    translate_folder(Context{log, bench.file_system, factory, bench.contador_tarefas},
                     folder.path());
    return log.text();
  };

  bench.service.fail_host(test::FakeHost::kGoogleapis, Fault::http_status(429));
  const std::string log = batch(bench.folder, 6);
  EXPECT_TRUE(log.ends_with(summary_line(6))) << log;
  EXPECT_EQ(log.find("Erro"), std::string::npos) << log;
  EXPECT_EQ(bench.service.request_count(test::FakeHost::kGoogleapis), 3u);
  EXPECT_EQ(bench.service.request_count(test::FakeHost::kClients5), 6u);

  // The block lifts, and clients5 changes its answers: a later batch finds
  // translate.googleapis.com again.
  bench.service.clear_faults();
  bench.service.fail_host(test::FakeHost::kClients5, Fault::of(Kind::kOtherShape));
  const std::string next_log = batch(bench.next_folder, 2);
  EXPECT_TRUE(next_log.ends_with(summary_line(8))) << next_log;
  EXPECT_EQ(next_log.find("Erro"), std::string::npos) << next_log;
  EXPECT_EQ(bench.service.request_count(test::FakeHost::kClients5), 7u);
  EXPECT_EQ(bench.service.request_count(FakeEndpoint::kDictChromeEx), 3u);
  EXPECT_EQ(test::read_file(bench.next_folder.path() / from_utf8("Episódio 2.pt.srt")),
            translated(kSubtitle));
  EXPECT_TRUE(bench.pauses.empty());
}

}  // namespace
}  // namespace tradutor
