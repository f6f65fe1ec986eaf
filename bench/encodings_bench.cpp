// Figure 13: sources in other encodings than UTF-8.
//
// - Of the encoded samples (testing/encoded_samples.h: subtitles made with
//   iconv in the code pages and encodings their authors' systems write, and
//   two files that are no text), how many the program reads right: the
//   encoding named as browsers name it and the text exactly the one written,
//   or, for what is no text, refused as such. Goal: all.
// - The reading of a 100 MB windows-1252 subtitle (a generated one as made on
//   Windows, CR LF line ends, English and accented Portuguese, turned into
//   windows-1252 by the C library's iconv): MB/s of CPU time (1 MB = 10^6
//   bytes), the least of five runs, with its stages beside it. Goal: at least
//   20, the floor of figure 4.

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

#include "bench/figure.h"
#include "testing/encoded_samples.h"
#include "testing/identity_translator.h"
#include "testing/memory_file_system.h"
#include "testing/sample_subtitles.h"
#include "translation/encoding_detection.h"
#include "translation/interfaces.h"
#include "translation/strict_decoding.h"
#include "translation/subtitle_text.h"
#include "translation/traducir_archivo.h"

namespace tradutor::bench {
namespace {

constexpr double kMB = 1000.0 * 1000.0;

// What the program made of a sample: the encoding it named, or its reason.
struct Reading {
  bool refused = false;
  std::string named;  // the encoding, or the reason
  std::string text;
};

Reading read_sample(const test::EncodedSample& sample) {
  try {
    SourceText read = read_source_text(test::sample_bytes(sample));
    return {false, std::string(read.encoding), std::move(read.text)};
  } catch (const Failure& failure) {
    return {true, failure.what(), {}};
  }
}

bool read_right(const test::EncodedSample& sample, const Reading& reading) {
  if (sample.right_name.empty()) return reading.refused && reading.named == kNotSubtitleText;
  return !reading.refused && reading.named == sample.right_name &&
         reading.text == test::right_text(sample);
}

// `utf8` in windows-1252, by the C library.
std::string windows_1252(const std::string& utf8) {
  const iconv_t encoder = iconv_open("CP1252", "UTF-8");
  // iconv's own failure value is the integer -1 made a pointer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (encoder == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP1252 in iconv");
  std::string input = utf8;
  std::string output(input.size(), '\0');
  char* in = input.data();
  std::size_t in_left = input.size();
  char* out = output.data();
  std::size_t out_left = output.size();
  const std::size_t done = iconv(encoder, &in, &in_left, &out, &out_left);
  iconv_close(encoder);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv failed");
  output.resize(output.size() - out_left);
  return output;
}

// The least CPU seconds of `runs` runs of `work`.
double least_cpu_seconds(int runs, const std::function<void()>& work) {
  double least = 0;
  for (int i = 0; i < runs; ++i) {
    const std::clock_t start = std::clock();
    work();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    least = i == 0 ? seconds : std::min(least, seconds);
  }
  return least;
}

int run(bool smoke) {
  std::printf("Figure 13: the encoded samples, and reading windows-1252\n\n");
  std::printf("%-34s %-11s %-13s %-13s %s\n", "sample", "written in", "right", "read as", "right?");
  int right = 0;
  int samples = 0;
  for (const test::EncodedSample& sample : test::encoded_samples()) {
    const Reading reading = read_sample(sample);
    const bool is_right = read_right(sample, reading);
    right += is_right ? 1 : 0;
    ++samples;
    std::string shown = reading.named;
    if (reading.refused) {
      shown = reading.named == kNotSubtitleText   ? "(no text)"
              : reading.named == kUnknownEncoding ? "(unknown)"
                                                  : "(" + reading.named + ")";
    } else if (!is_right && reading.named == sample.right_name) {
      shown += " (text differs)";
    }
    std::printf("%-34s %-11s %-13s %-13s %s\n", std::string(sample.file).c_str(),
                std::string(sample.written_in).c_str(),
                sample.right_name.empty() ? "(no text)" : std::string(sample.right_name).c_str(),
                shown.c_str(), is_right ? "yes" : "NO");
  }

  const std::size_t size = smoke ? 100 * 1000 : 100 * 1000 * 1000;
  const std::string bytes = windows_1252(
      test::sample_subtitle_of_size(size + size / 40, {.seed = 13, .line_end = "\r\n"}));
  const double megabytes = static_cast<double>(bytes.size()) / kMB;
  const int runs = smoke ? 1 : 5;
  std::string text;
  const double read_seconds = least_cpu_seconds(runs, [&] {
    SourceText read = read_source_text(bytes);  // the program reads into a string it owns
    if (read.encoding != "windows-1252") throw std::runtime_error("not read as windows-1252");
    text = std::move(read.text);
  });
  const double detect_seconds = least_cpu_seconds(runs, [&] {
    if (detect_encoding(bytes).name != "windows-1252") throw std::runtime_error("not detected");
  });
  const Encoding& detected = detect_encoding(bytes);
  const double decode_seconds =
      least_cpu_seconds(runs, [&] { text = decode_strictly(bytes, detected); });

  test::MemoryFileSystem file_system;
  file_system.add_source("pasta/Filme.srt", bytes);
  test::NullLog log;
  int contador_tarefas = 0;
  const Context context{log, file_system, test::identity_translator_factory(), contador_tarefas};
  const double whole_seconds =
      least_cpu_seconds(runs, [&] { traducir_archivo(context, "pasta/Filme.srt", "pt", "srt"); });

  std::printf("\nA %.0f MB windows-1252 subtitle, MB/s of CPU time (least of %d runs):\n",
              megabytes, runs);
  std::printf("  read (check for UTF-8, detect, decode, line feeds)  %8.0f\n",
              megabytes / read_seconds);
  std::printf("    of which detecting                               %8.0f\n",
              megabytes / detect_seconds);
  std::printf("    of which decoding                                %8.0f\n",
              megabytes / decode_seconds);
  std::printf("  whole local path (traducir_archivo, in memory)      %8.0f\n\n",
              megabytes / whole_seconds);

  print_figure({13, "encoded samples read right (encoding named, text exact; no text refused)",
                std::to_string(right) + "/" + std::to_string(samples),
                "= " + std::to_string(samples), right == samples});
  const double mbps = megabytes / read_seconds;
  print_figure(
      {13, "reading a 100 MB windows-1252 subtitle (MB/s)", fixed(mbps, 0), ">= 20", mbps >= 20});
  return 0;
}

}  // namespace
}  // namespace tradutor::bench

int main(int argc, char** argv) {
  try {
    return tradutor::bench::run(tradutor::bench::smoke_requested(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_encodings: %s\n", error.what());
    return 1;
  }
}
