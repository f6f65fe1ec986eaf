// Figure 5: peak memory while translating a 100 MB subtitle, over the
// program's own baseline, in multiples of the file's size.
//
// The file is made by this program, then a fresh copy of it runs as a child
// with "--child FILE": the child notes its peak resident size (VmHWM) before
// doing anything, runs traducir_archivo on the file from the disk with an
// identity translator, notes its peak again and prints both. A separate
// process keeps the making of the file out of the peak.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/figure.h"
#include "disk/real_file_system.h"
#include "testing/child_process.h"
#include "testing/identity_translator.h"
#include "testing/sample_subtitles.h"
#include "testing/temp_folder.h"
#include "translation/traducir_archivo.h"

namespace tradutor::bench {
namespace {

// The process's peak resident set size so far, in bytes.
long long peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

int child(const char* file) {
  const long long baseline = peak_resident_bytes();
  test::NullLog log;
  RealFileSystem file_system;
  int contador_tarefas = 0;
  const Context context{log, file_system, test::identity_translator_factory(), contador_tarefas};
  traducir_archivo(context, file, "pt", "srt");
  const long long peak = peak_resident_bytes();
  std::printf("%lld %lld %d\n", baseline, peak, contador_tarefas);
  return 0;
}

int parent(bool smoke) {
  const std::size_t size = smoke ? 1000 * 1000 : 100 * 1000 * 1000;
  test::TempFolder folder;
  std::filesystem::path file;
  std::size_t file_size;
  {
    const std::string bytes = test::sample_subtitle_of_size(size, {.seed = 5, .line_end = "\r\n"});
    file_size = bytes.size();
    file = folder.write("Filme.srt", bytes);
  }
  test::ChildProcess process({test::this_program().string(), "--child", file.string()},
                             {.unset = {}, .output = folder.path() / "report.txt"});
  const int status = process.wait(std::chrono::minutes(10)).value_or(-1);
  std::istringstream report(process.output());
  long long baseline = 0;
  long long peak = 0;
  int written = 0;
  report >> baseline >> peak >> written;
  if (status != 0 || !report || written != 1 || !exists(folder.path() / "Filme.pt.srt")) {
    std::printf("The child run failed (status %d).\n", status);
    return 1;
  }
  const double ratio = static_cast<double>(peak - baseline) / static_cast<double>(file_size);
  std::printf(
      "Figure 5: peak memory translating a %.1f MB subtitle (CR LF, identity translator)\n\n",
      static_cast<double>(file_size) / 1e6);
  std::printf("  baseline peak RSS   %8.1f MB\n", static_cast<double>(baseline) / 1e6);
  std::printf("  peak RSS            %8.1f MB\n", static_cast<double>(peak) / 1e6);
  std::printf("  over the baseline   %8.2f x the file's size\n\n", ratio);
  print_figure({5, "peak RSS over baseline, translating a 100 MB file (x file size)",
                fixed(ratio, 2), "<= 4", ratio <= 4});
  return 0;
}

}  // namespace
}  // namespace tradutor::bench

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return tradutor::bench::child(argv[2]);
  return tradutor::bench::parent(tradutor::bench::smoke_requested(argc, argv));
}
