// Figure 4: the program's own work on a file (reading, cutting, repairing,
// writing) at 10 KB, 1 MB and 100 MB, with Google Benchmark. Reports MB/s
// (1 MB = 10^6 bytes) and, per stage, the cost of a megabyte at 100 MB over
// its cost at 1 MB: near 1 when the work grows linearly with the file.
//
// The service is the limit: it takes about a second for each 5000
// characters, so a subtitle of 50 to 150 KB waits on it for tens of seconds.
// The local path only has to stay linear and far below that; the floor of
// 20 MB/s (a 150 KB subtitle in under 8 ms) leaves it thousands of times
// faster than the service, with code written as plainly as its rules.
//
// The input is a generated subtitle as made on Windows (CR LF line ends and
// a byte-order mark), the common and the costlier case for the reader. The
// "whole" path is traducir_archivo itself over files held in memory with an
// identity translator: everything but the service and the disk.
//
// Times are CPU times, the least of five repetitions: the machine may be
// shared, and what others do there only ever adds time. Memory: a run of the program gets every
// large buffer fresh from the system and pays for its pages on first touch, at every size. In a
// benchmark loop glibc would instead reuse freed blocks of up to 32 MB (its adaptive mmap
// threshold), so the 1 MB runs would skip that cost and the 100 MB runs, whose blocks are always
// unmapped on free, would not. The threshold is therefore fixed at 128 KiB, glibc's own default,
// which keeps both sizes alike; --warm-memory leaves glibc as it is, for comparison.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/figure.h"
#include "testing/identity_translator.h"
#include "testing/memory_file_system.h"
#include "testing/sample_subtitles.h"
#include "translation/repair.h"
#include "translation/subtitle_text.h"
#include "translation/text_blocks.h"
#include "translation/traducir_archivo.h"

namespace tradutor::bench {
namespace {

constexpr std::size_t kKB = 1000;
constexpr std::size_t kMB = 1000 * 1000;

// The file's bytes as they are on the disk.
const std::string& source_bytes(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  auto& bytes = cache[size];
  if (bytes.empty()) {
    bytes = test::sample_subtitle_of_size(
        size, {.seed = 11, .long_line_every = 50, .line_end = "\r\n", .byte_order_mark = true});
  }
  return bytes;
}

// The text after reading: line feeds only.
const std::string& source_text(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  auto& text = cache[size];
  if (text.empty()) text = read_source_text(source_bytes(size)).text;
  return text;
}

// A translation as the service returns it: a quarter of the time lines come
// back with "->" and spaces after their colons, the rest intact.
const std::string& translated_text(std::size_t size) {
  static std::map<std::size_t, std::string> cache;
  auto& out = cache[size];
  if (!out.empty()) return out;
  const std::string& text = source_text(size);
  out.reserve(text.size() + text.size() / 16);
  int time_lines = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + pos, end - pos);
    if (line.find("-->") != std::string_view::npos && ++time_lines % 4 == 0) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.substr(i, 3) == "-->") {
          out += "->";
          i += 2;
        } else {
          out += line[i];
          if (line[i] == ':') out += ' ';
        }
      }
    } else {
      out.append(line);
    }
    if (end < text.size()) out += '\n';
    pos = end + 1;
  }
  return out;
}

void set_bytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void read_stage(benchmark::State& state, std::size_t size) {
  const std::string& bytes = source_bytes(size);
  for (auto _ : state) {
    // The program reads into a string it owns; copying one in is part of it.
    std::string text = read_source_text(bytes).text;
    benchmark::DoNotOptimize(text.data());
  }
  set_bytes(state, bytes.size());
}

void cut_stage(benchmark::State& state, std::size_t size) {
  const std::string& text = source_text(size);
  for (auto _ : state) {
    auto blocks = cut_into_blocks(text);
    benchmark::DoNotOptimize(blocks.data());
  }
  set_bytes(state, text.size());
}

void repair_stage(benchmark::State& state, std::size_t size) {
  const std::string& text = translated_text(size);
  for (auto _ : state) {
    std::string repaired = repair_punctuation(text);
    benchmark::DoNotOptimize(repaired.data());
  }
  set_bytes(state, text.size());
}

void write_stage(benchmark::State& state, std::size_t size) {
  // The line end of the system the program's builds target: CR LF.
  const std::string& text = source_text(size);
  for (auto _ : state) {
    std::string bytes = with_line_ends(text, "\r\n");
    benchmark::DoNotOptimize(bytes.data());
  }
  set_bytes(state, text.size());
}

void whole_path(benchmark::State& state, std::size_t size) {
  test::MemoryFileSystem file_system;
  const std::filesystem::path source = std::filesystem::path("pasta") / "Filme.srt";
  file_system.add_source(source, source_bytes(size));
  test::NullLog log;
  int contador_tarefas = 0;
  const Context context{log, file_system, test::identity_translator_factory(), contador_tarefas};
  for (auto _ : state) {
    traducir_archivo(context, source, "pt", "srt");
    benchmark::DoNotOptimize(file_system.last_written().data());
  }
  if (file_system.last_written() != source_text(size)) state.SkipWithError("wrong output");
  set_bytes(state, source_bytes(size).size());
}

struct Stage {
  const char* name;
  void (*run)(benchmark::State&, std::size_t);
};
constexpr Stage kStages[] = {
    {"read", read_stage},        {"cut", cut_stage},    {"repair", repair_stage},
    {"write_crlf", write_stage}, {"whole", whole_path},
};

// Keeps each benchmark's CPU seconds per iteration (the least when it was
// repeated), by name, while printing the usual console table.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured only on a terminal.
  CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool wanted =
          run.run_type == Run::RT_Aggregate ? run.aggregate_name == "min" : run.repetitions <= 1;
      if (!wanted) continue;
      seconds_[run.run_name.function_name] =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Seconds per iteration for "stage/size", or 0 when it did not run.
  double seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

std::string size_name(std::size_t size) {
  return size >= kMB ? std::to_string(size / kMB) + "MB" : std::to_string(size / kKB) + "KB";
}

// The bytes a stage's MB/s is counted on.
std::size_t stage_bytes(const std::string& stage, std::size_t size) {
  if (stage == "read" || stage == "whole") return source_bytes(size).size();
  if (stage == "repair") return translated_text(size).size();
  return source_text(size).size();
}

int run(int argc, char** argv) {
  const bool smoke = smoke_requested(argc, argv);
  bool warm_memory = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--warm-memory") {
      warm_memory = true;
    } else if (std::string_view(argv[i]) != "--smoke") {
      args.push_back(argv[i]);
    }
  }
  if (!warm_memory) {
    // Every buffer of 128 KiB or more comes fresh from the system, at every
    // size, as in a run of the program; see the note at the top.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  }
  int args_count = static_cast<int>(args.size());
  benchmark::Initialize(&args_count, args.data());

  const std::vector<std::size_t> sizes = smoke ? std::vector<std::size_t>{10 * kKB}
                                               : std::vector<std::size_t>{10 * kKB, kMB, 100 * kMB};
  for (const Stage& stage : kStages) {
    for (const std::size_t size : sizes) {
      auto* bench = benchmark::RegisterBenchmark(
          (std::string(stage.name) + "/" + size_name(size)).c_str(),
          [run = stage.run, size](benchmark::State& state) { run(state, size); });
      bench->Unit(benchmark::kMillisecond);
      if (smoke) {
        bench->Iterations(1);
      } else {
        bench->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
            "min", [](const std::vector<double>& values) {
              return *std::min_element(values.begin(), values.end());
            });
        if (size >= 100 * kMB) bench->MinTime(1.0);
      }
    }
  }
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf(
      "\nFigure 4: MB/s of CPU time (1 MB = 10^6 bytes), %s memory, and per-MB cost\n"
      "at 100 MB over that at 1 MB\n\n",
      warm_memory ? "warm (glibc's reuse)" : "fresh");
  std::printf("%-11s %10s %10s %10s %8s\n", "stage", "10 KB", "1 MB", "100 MB", "ratio");
  double whole_worst = 0;
  double ratio_worst = 0;
  double whole_ratio = 0;
  for (const Stage& stage : kStages) {
    std::printf("%-11s", stage.name);
    double mbps_min = 0;
    double per_mb[2] = {0, 0};
    for (const std::size_t size : {10 * kKB, kMB, 100 * kMB}) {
      const double seconds = reporter.seconds(std::string(stage.name) + "/" + size_name(size));
      if (seconds <= 0) {
        std::printf(" %10s", "-");
        continue;
      }
      const double megabytes = static_cast<double>(stage_bytes(stage.name, size)) / kMB;
      const double mbps = megabytes / seconds;
      std::printf(" %10.0f", mbps);
      mbps_min = mbps_min == 0 ? mbps : std::min(mbps_min, mbps);
      if (size == kMB) per_mb[0] = seconds / megabytes;
      if (size == 100 * kMB) per_mb[1] = seconds / megabytes;
    }
    const double ratio = per_mb[0] > 0 && per_mb[1] > 0 ? per_mb[1] / per_mb[0] : 0;
    std::printf(" %8s\n", ratio > 0 ? fixed(ratio, 3).c_str() : "-");
    ratio_worst = std::max(ratio_worst, ratio);
    if (std::string_view(stage.name) == "whole") {
      whole_worst = mbps_min;
      whole_ratio = ratio;
    }
  }
  std::printf("\n");
  print_figure({4, "whole local path, slowest of 10 KB / 1 MB / 100 MB (MB/s)",
                fixed(whole_worst, 0), ">= 20", whole_worst >= 20});
  print_figure({4,
                "per-MB cost 100 MB / 1 MB, whole path (worst stage " + fixed(ratio_worst, 3) + ")",
                fixed(whole_ratio, 3), "<= 1.3", whole_ratio > 0 && whole_ratio <= 1.3});
  return 0;
}

}  // namespace
}  // namespace tradutor::bench

int main(int argc, char** argv) { return tradutor::bench::run(argc, argv); }
