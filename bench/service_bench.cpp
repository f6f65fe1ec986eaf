// Figures 2 and 3: the real client against the local fake service.
//
// 2. Connections: files of 1 to 84 blocks are translated one by one;
//    the fake counts the connections each file's requests came on.
// 3. Overhead over the service's latency: a batch of 20 files (the folder
//    command's own loop) against the fake answering every request after a
//    fixed pause; wall time over requests x pause. Nothing failing, so the
//    client's retry pauses never come in (they are counted, to be sure).
// 8. A blocked endpoint: a batch of 20 files with the service refusing the
//    first endpoint (429 and its "Sorry..." page) all along, through the
//    program's own client factory, made once as at start-up; the fake counts
//    the requests that reached the blocked endpoint.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "disk/real_file_system.h"
#include "google/google_client.h"
#include "testing/recording_log.h"
#include "testing/sample_subtitles.h"
#include "testing/service/fake_translate_service.h"
#include "testing/temp_folder.h"
#include "translation/folder_batch.h"
#include "translation/traducir_archivo.h"

namespace tradutor::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test::FakeTranslateService;

// CPU time used so far by the calling thread.
Clock::duration thread_cpu_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                     std::chrono::nanoseconds(now.tv_nsec));
}

// Where the time of the requests went, as the core saw it.
struct RequestTimes {
  Clock::duration total{};
  Clock::duration longest{};
  Clock::duration cpu{};  // of the thread making the requests: the client's own work
  int count = 0;
};

// A client that times each request of the client it wraps.
class TimedTranslator : public Translator {
 public:
  TimedTranslator(std::unique_ptr<Translator> inner, RequestTimes& times)
      : inner_(std::move(inner)), times_(times) {}
  std::string translate(std::string_view text, std::string_view lang) override {
    const auto start = Clock::now();
    const auto cpu_start = thread_cpu_time();
    std::string translation = inner_->translate(text, lang);
    times_.cpu += thread_cpu_time() - cpu_start;
    const auto took = Clock::now() - start;
    times_.total += took;
    times_.longest = std::max(times_.longest, took);
    ++times_.count;
    return translation;
  }

 private:
  std::unique_ptr<Translator> inner_;
  RequestTimes& times_;
};

// Both hosts at the fake; retry pauses counted, and never waited out.
struct ClientsOfTheFake {
  explicit ClientsOfTheFake(const FakeTranslateService& service) {
    options.googleapis_base = service.base_url();
    options.clients5_base = service.base_url();
    options.pause = [this](std::chrono::milliseconds) { ++pauses; };
  }
  TranslatorFactory factory() {
    return [this]() -> std::unique_ptr<Translator> {
      return std::make_unique<TimedTranslator>(std::make_unique<GoogleTranslator>(options), times);
    };
  }
  GoogleTranslatorOptions options;
  int pauses = 0;
  RequestTimes times;
};

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

bool connections_per_file(bool smoke) {
  FakeTranslateService service;
  ClientsOfTheFake clients(service);
  test::TempFolder folder;
  test::RecordingLog log;
  RealFileSystem file_system;
  int contador_tarefas = 0;
  const Context context{log, file_system, clients.factory(), contador_tarefas};

  std::printf("Figure 2: connections per file, counted by the fake service\n\n");
  std::printf("%6s %9s %12s\n", "cues", "requests", "connections");
  const std::vector<int> cues =
      smoke ? std::vector<int>{10, 200} : std::vector<int>{10, 100, 300, 1000, 2500, 5000};
  bool all_one = true;
  std::size_t most_requests = 0;
  for (std::size_t i = 0; i < cues.size(); ++i) {
    const std::string name = "filme" + std::to_string(i);
    folder.write(name + ".srt", test::sample_subtitle({.cues = cues[i], .seed = 3}));
    const std::size_t requests_before = service.request_count();
    const int connections_before = service.connections();
    traducir_archivo(context, folder.path() / (name + ".srt"), "pt", "srt");
    const int connections = service.connections() - connections_before;
    std::printf("%6d %9zu %12d\n", cues[i], service.request_count() - requests_before, connections);
    all_one = all_one && connections == 1;
    most_requests = std::max(most_requests, service.request_count() - requests_before);
  }
  std::printf("\n");
  if (contador_tarefas != static_cast<int>(cues.size()) || clients.pauses != 0) {
    std::printf("A file was not written, or a request was retried.\n");
    return false;
  }
  print_figure({2,
                "connections per file (" + std::to_string(cues.size()) + " files of 1 to " +
                    std::to_string(most_requests) + " requests)",
                all_one ? "1 each" : "not 1", "exactly 1", all_one});
  return true;
}

// A FileSystem that times the writes of the one it wraps.
class TimedWrites : public FileSystem {
 public:
  explicit TimedWrites(FileSystem& inner) : inner_(inner) {}
  std::vector<std::filesystem::path> list(const std::filesystem::path& folder) override {
    return inner_.list(folder);
  }
  bool exists(const std::filesystem::path& path) override { return inner_.exists(path); }
  void check_output(const std::filesystem::path& source,
                    const std::filesystem::path& output) override {
    inner_.check_output(source, output);
  }
  std::string read(const std::filesystem::path& path) override { return inner_.read(path); }
  void write_new(const std::filesystem::path& path, std::string_view content) override {
    const auto start = Clock::now();
    inner_.write_new(path, content);
    total += Clock::now() - start;
  }
  void remove_stale_temporaries(const std::filesystem::path& folder) override {
    inner_.remove_stale_temporaries(folder);
  }
  Clock::duration total{};

 private:
  FileSystem& inner_;
};

// What this machine adds to a request of one word, answered after
// `latency`: waking the two threads and the loopback round trip. No client
// could do better here.
double machine_floor_ms(std::chrono::milliseconds latency, int requests) {
  FakeTranslateService::Options options;
  options.latency = latency;
  FakeTranslateService service(options);
  ClientsOfTheFake clients(service);
  const auto client = clients.factory()();
  client->translate("Hello", "pt");  // connects
  clients.times = {};
  for (int i = 0; i < requests; ++i) client->translate("Hello", "pt");
  return milliseconds(clients.times.total) / requests - milliseconds(latency);
}

bool overhead_over_latency(bool smoke) {
  const auto latency = std::chrono::milliseconds(20);
  FakeTranslateService::Options options;
  options.latency = latency;
  FakeTranslateService service(options);
  ClientsOfTheFake clients(service);
  test::TempFolder folder;
  test::RecordingLog log;
  RealFileSystem disk;
  TimedWrites file_system(disk);
  int contador_tarefas = 0;
  const Context context{log, file_system, clients.factory(), contador_tarefas};

  const int files = smoke ? 2 : 20;
  for (int i = 0; i < files; ++i) {
    // From about 100 to 1000 cues: 2 to 18 blocks.
    const int cues = 100 + (900 * i) / (files > 1 ? files - 1 : 1);
    char name[32];
    std::snprintf(name, sizeof name, "episodio%02d.srt", i + 1);
    folder.write(name, test::sample_subtitle(
                           {.cues = cues, .seed = static_cast<unsigned>(i), .line_end = "\r\n"}));
  }

  const auto start = Clock::now();
  translate_folder(context, folder.path());
  const auto wall = Clock::now() - start;

  const auto requests = static_cast<double>(service.request_count());
  const double ratio = milliseconds(wall) / (requests * milliseconds(latency));
  const double per_request = milliseconds(wall) / requests - milliseconds(latency);
  const double inside = milliseconds(clients.times.total) / requests - milliseconds(latency);
  const double writes = milliseconds(file_system.total) / requests;
  const double floor = machine_floor_ms(latency, smoke ? 3 : 100);
  std::printf("Figure 3: a batch of %d files, the service answering %lld ms after each request\n\n",
              files, static_cast<long long>(latency.count()));
  std::printf("  requests                    %8.0f\n", requests);
  std::printf("  requests x latency          %8.3f s\n", requests * milliseconds(latency) / 1e3);
  std::printf("  wall time                   %8.3f s\n", milliseconds(wall) / 1e3);
  std::printf("  retry pauses                %8d\n", clients.pauses);
  std::printf("  overhead per request        %8.3f ms, of which\n", per_request);
  std::printf("    inside the requests       %8.3f ms  (longest request %.1f ms)\n", inside,
              milliseconds(clients.times.longest));
  std::printf("    between the requests      %8.3f ms\n", per_request - inside);
  std::printf("      writing the outputs     %8.3f ms  (%.1f ms a file, flushed to the disk)\n",
              writes, milliseconds(file_system.total) / files);
  std::printf("  to compare with the time inside the requests:\n");
  std::printf(
      "    a one-word request here   %8.3f ms  (this machine's floor: two threads\n"
      "                                         woken, a loopback round trip)\n",
      floor);
  std::printf("    the client's CPU time     %8.3f ms  (encoding, libcurl, JSON parsing)\n\n",
              milliseconds(clients.times.cpu) / requests);
  if (contador_tarefas != files || clients.pauses != 0) {
    std::printf("A file was not written, or a request was retried:\n%s\n", log.text().c_str());
    return false;
  }
  print_figure({3, "batch of " + std::to_string(files) + " files: wall / (requests x 20 ms)",
                fixed(ratio, 4), "<= 1.05", ratio <= 1.05});
  return true;
}

bool requests_to_a_blocked_endpoint(bool smoke) {
  FakeTranslateService service;
  service.fail_endpoint(test::FakeEndpoint::kDictChromeEx, test::Fault::http_status(429));
  GoogleTranslatorOptions options;
  options.googleapis_base = service.base_url();
  options.clients5_base = service.base_url();
  int pauses = 0;
  options.pause = [&pauses](std::chrono::milliseconds) { ++pauses; };
  test::TempFolder folder;
  test::RecordingLog log;
  RealFileSystem file_system;
  int contador_tarefas = 0;
  const Context context{log, file_system, google_translator_factory(options), contador_tarefas};

  const int files = smoke ? 3 : 20;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "episodio%02d.srt", i + 1);
    folder.write(name,
                 test::sample_subtitle({.cues = 100 + 20 * i, .seed = static_cast<unsigned>(i)}));
  }
  translate_folder(context, folder.path());

  const std::size_t blocked = service.request_count(test::FakeEndpoint::kDictChromeEx);
  std::printf("Figure 8: a batch of %d files, the first endpoint blocked all along\n\n", files);
  std::printf("  requests                    %8zu\n", service.request_count());
  std::printf("  to the blocked endpoint     %8zu\n", blocked);
  std::printf("  files written               %8d\n\n", contador_tarefas);
  if (contador_tarefas != files || pauses != 0) {
    std::printf("A file was not written, or a request was retried:\n%s\n", log.text().c_str());
    return false;
  }
  print_figure(
      {8, "requests to a blocked endpoint over a batch of " + std::to_string(files) + " files",
       std::to_string(blocked), "1", blocked == 1});
  return true;
}

}  // namespace
}  // namespace tradutor::bench

int main(int argc, char** argv) {
  const bool smoke = tradutor::bench::smoke_requested(argc, argv);
  const bool ok = tradutor::bench::connections_per_file(smoke) &&
                  tradutor::bench::overhead_over_latency(smoke) &&
                  tradutor::bench::requests_to_a_blocked_endpoint(smoke);
  return ok ? 0 : 1;
}
