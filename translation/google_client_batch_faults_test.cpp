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

#include "testing/fake_translate_service.h"
#include "testing/fake_translation.h"
#include "testing/folder_snapshot.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/sample_subtitles.h"
#include "testing/service_reasons.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/folder_batch.h"
#include "translation/google_client.h"
#include "translation/real_file_system.h"

#ifndef _WIN32
#include "testing/full_backlog_listener.h"
#endif

namespace tradutor {
namespace {

using namespace std::chrono_literals;
using testing::failure_line;
using testing::saved_lines;
using testing::summary_line;
using Fault = testing::Fault;
using FakeEndpoint = testing::FakeEndpoint;
using Kind = Fault::Kind;

using testing::kAllBlocked;
using testing::kInvalid;
using testing::kNoConnection;
using testing::kTimedOut;

const std::string kSubtitle =
    "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n\n"
    "2\n00:00:05,000 --> 00:00:07,500\n- Where is the cat?\n- Here!\n";

// What a translation holds on the disk (line ends as the system writes them).
std::string translated(std::string_view source) {
  return testing::as_written(testing::fake_translate(source, "pt"));
}

// Everything one row works with; fresh for every row.
struct Bench {
  testing::FakeTranslateService service;
  // Where clients go for the next batch: the service is back.
  testing::FakeTranslateService healthy;
  // Where clients go: the fake service unless a row points them elsewhere.
  std::string base_url;
#ifndef _WIN32
  std::optional<testing::FullBacklogListener> no_answer;
#endif
  std::vector<std::chrono::milliseconds> pauses;
  testing::TempFolder folder;
  testing::TempFolder next_folder;
  RealFileSystem file_system;
  testing::RecordingLog log;
  int contador_tarefas = 0;

  Bench() : base_url(service.base_url()) {}

  // The program's factory, with short time-outs and recorded pauses.
  TranslatorFactory factory() {
    return [this]() -> std::unique_ptr<Translator> {
      GoogleTranslatorOptions options;
      options.googleapis_base = base_url;
      options.clients5_base = base_url;
      options.connect_timeout = 500ms;
      options.request_timeout = 1500ms;
      options.stall_time = 1s;
      options.pause = [this](std::chrono::milliseconds pause) { pauses.push_back(pause); };
      return std::make_unique<GoogleTranslator>(options);
    };
  }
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
      row.long_file ? testing::sample_subtitle({.cues = 400, .seed = 5}) : kSubtitle;
  bench.folder.write(name, source);
  bench.folder.write("notas.txt", "não é legenda");
  row.arm(bench);
  const testing::FolderSnapshot before = testing::snapshot(bench.folder.path());

  traduzir_pasta(bench.context(bench.log), bench.folder.path());

  const std::string announced = row.long_file ? "Traduzindo o arquivo.\n" : "";
  const std::string output = name.substr(0, name.size() - 4) + ".pt.srt";
  testing::NewFiles added;
  if (row.reason.empty()) {
    EXPECT_EQ(bench.log.text(), announced + saved_lines(output) + summary_line(1));
    added[output] = translated(source);
  } else {
    EXPECT_EQ(bench.log.text(), announced + failure_line(name, row.reason));
  }
  EXPECT_EQ(testing::unexpected_changes(before, testing::snapshot(bench.folder.path()), added), "");

  // The service is back; the same program goes on.
  bench.base_url = bench.healthy.base_url();
  bench.next_folder.write("Depois.srt", kSubtitle);
  testing::RecordingLog next;
  const int count_before = bench.contador_tarefas;
  traduzir_pasta(bench.context(next), bench.next_folder.path());
  EXPECT_EQ(next.text(), saved_lines("Depois.pt.srt") + summary_line(count_before + 1));
  EXPECT_EQ(testing::read_file(bench.next_folder.path() / "Depois.pt.srt"), translated(kSubtitle));
}

void on_every_endpoint(Bench& bench, Fault fault) {
  for (const FakeEndpoint endpoint :
       {FakeEndpoint::kGtx, FakeEndpoint::kDictChromeEx, FakeEndpoint::kClients5}) {
    bench.service.fail_endpoint(endpoint, fault);
  }
}

std::function<void(Bench&)> on_first_endpoint(Fault fault) {
  return [fault](Bench& bench) { bench.service.fail_endpoint(FakeEndpoint::kGtx, fault); };
}

std::vector<ServiceRow> service_rows() {
  std::vector<ServiceRow> rows = {
      // The network.
      {"ConnectionRefused", [](Bench& b) { b.service.stop(); }, kNoConnection},
      // ".invalid" never resolves (RFC 6761).
      {"NameThatDoesNotResolve", [](Bench& b) { b.base_url = "http://nao-existe.invalid"; },
       kNoConnection},
      {"NoAnswerAtAll", on_first_endpoint(Fault::of(Kind::kHang)), kTimedOut},
      {"StallInTheMiddleOfAnAnswer", on_first_endpoint(Fault::of(Kind::kStallMidAnswer)),
       kTimedOut},
      {"ConnectionDroppedMidAnswer", on_first_endpoint(Fault::of(Kind::kDropConnection)),
       kNoConnection},
      // The service.
      {"TooManyRequestsOnEveryEndpoint",
       [](Bench& b) { on_every_endpoint(b, Fault::http_status(429)); }, kAllBlocked},
      {"ForbiddenOnTheFirstEndpoint", on_first_endpoint(Fault::http_status(403)), ""},
      {"ForbiddenOnEveryEndpoint", [](Bench& b) { on_every_endpoint(b, Fault::http_status(403)); },
       kAllBlocked},
      {"RedirectToTheSorryPage",
       [](Bench& b) {
         b.service.fail_endpoint(FakeEndpoint::kGtx, Fault::http_status(302));
         b.service.fail_endpoint(FakeEndpoint::kDictChromeEx, Fault::http_status(302));
       },
       ""},
      {"ServerErrorThenSuccess",
       [](Bench& b) { b.service.fail_request(1, Fault::http_status(500)); }, ""},
      {"UnavailableOnEveryRetry", on_first_endpoint(Fault::http_status(503)),
       "o serviço de tradução está indisponível no momento (erro HTTP 503)"},
      {"HtmlWithStatus200", on_first_endpoint(Fault::of(Kind::kHtmlPage)), kInvalid},
      {"MalformedJson", on_first_endpoint(Fault::of(Kind::kMalformedJson)), kInvalid},
      {"TruncatedJson", on_first_endpoint(Fault::of(Kind::kTruncatedJson)), kInvalid},
      {"JsonOfAnotherShape", on_first_endpoint(Fault::of(Kind::kOtherShape)), kInvalid},
      // Past the client's limit of 16 MiB for the answer to at most 5000 characters.
      {"AnAnswerFarLargerThanTheRequest",
       [](Bench& b) { b.service.fail_request(1, Fault::huge_answer(17 * 1024 * 1024)); },
       "a resposta do serviço de tradução é grande demais"},
      // The first two blocks are translated; nothing of them may be written.
      {"GarbageForTheThirdBlockOfALongFile",
       [](Bench& b) { b.service.fail_request(3, Fault::of(Kind::kMalformedJson)); }, kInvalid,
       true},
      {"BlockedForEveryEndpointHalfwayThroughALongFile",
       [](Bench& b) {
         for (int request = 3; request <= 5; ++request) {
           b.service.fail_request(request, Fault::http_status(429));
         }
       },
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

}  // namespace
}  // namespace tradutor
