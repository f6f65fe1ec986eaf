// Figure 1: requests sent per file against the least any cutting could send,
// ceil(characters / 5000), over generated subtitles of 100 to 5000 cues.
//
// Each file goes through traducir_archivo on the disk with an identity
// translator that records every request, so what is counted is what the
// program sends. The output must rebuild the source's text exactly.

#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "bench/figure.h"
#include "disk/real_file_system.h"
#include "testing/recording_log.h"
#include "testing/sample_subtitles.h"
#include "testing/scripted_translator.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/subtitle_text.h"
#include "translation/text_blocks.h"
#include "translation/traducir_archivo.h"

namespace tradutor::bench {
namespace {

using test::code_points;

// The set: cue counts spread evenly on a log scale from 100 to 5000; every
// other file made on Windows (CR LF, byte-order mark); every third one with a
// few lines longer than a block.
std::vector<test::SampleOptions> the_set(bool smoke) {
  std::vector<test::SampleOptions> set;
  const int files = smoke ? 2 : 24;
  for (int i = 0; i < files; ++i) {
    test::SampleOptions options;
    const double fraction = files == 1 ? 0 : static_cast<double>(i) / (files - 1);
    options.cues = static_cast<int>(std::lround(100 * std::pow(50.0, fraction)));
    options.seed = static_cast<unsigned>(101 + i);
    if (i % 2 == 1) {
      options.line_end = "\r\n";
      options.byte_order_mark = true;
    }
    if (i % 3 == 2) options.very_long_line_every = 400;
    set.push_back(options);
  }
  return set;
}

int run(bool smoke) {
  test::TempFolder folder;
  test::RecordingLog log;
  RealFileSystem file_system;
  test::Script script;
  int contador_tarefas = 0;
  const Context context{log, file_system, script.factory(), contador_tarefas};

  std::printf("Figure 1: requests per file against ceil(characters / %zu)\n\n", kBlockSize);
  std::printf("%6s %4s %10s %9s %6s %9s %8s\n", "cues", "ends", "characters", "requests", "bound",
              "ratio", "largest");
  long long requests_total = 0;
  long long bound_total = 0;
  bool exact = true;
  int file_number = 0;
  for (const test::SampleOptions& options : the_set(smoke)) {
    const std::string bytes = test::sample_subtitle(options);
    const std::string name = "filme" + std::to_string(++file_number);
    const auto source = folder.write(name + ".srt", bytes);
    const std::string texto = read_source_text(bytes).text;
    const std::size_t characters = code_points(texto);

    const std::size_t before = script.requests.size();
    traducir_archivo(context, source, "pt", "srt");
    const std::size_t requests = script.requests.size() - before;
    std::size_t largest = 0;
    for (std::size_t i = before; i < script.requests.size(); ++i) {
      largest = std::max(largest, code_points(script.requests[i]));
    }
    script.requests.clear();

    const long long bound = static_cast<long long>((characters + kBlockSize - 1) / kBlockSize);
    const bool rebuilt = test::read_file(folder.path() / (name + ".pt.srt")) == texto;
    exact = exact && rebuilt && largest <= kBlockSize;
    requests_total += static_cast<long long>(requests);
    bound_total += bound;
    std::printf("%6d %4s %10zu %9zu %6lld %9.4f %8zu%s\n", options.cues,
                options.line_end == "\n" ? "LF" : "CRLF", characters, requests, bound,
                static_cast<double>(requests) / static_cast<double>(bound), largest,
                rebuilt ? "" : "  output differs from the source");
  }
  const double ratio = static_cast<double>(requests_total) / static_cast<double>(bound_total);
  std::printf("%6s %4s %10s %9lld %6lld %9.4f\n\n", "sum", "", "", requests_total, bound_total,
              ratio);
  if (!exact) {
    std::printf("A block was over the limit or an output did not rebuild its source.\n");
    return 1;
  }
  print_figure(
      {1,
       "requests / ceil(characters / 5000), summed over " + std::to_string(file_number) + " files",
       fixed(ratio, 4), "<= 1.02", ratio <= 1.02});
  return 0;
}

}  // namespace
}  // namespace tradutor::bench

int main(int argc, char** argv) {
  try {
    return tradutor::bench::run(tradutor::bench::smoke_requested(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_requests: %s\n", error.what());
    return 1;
  }
}
