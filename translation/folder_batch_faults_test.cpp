// The file rows of the fault matrix: a whole batch over a real folder on the
// real disk, with one fault each. Every row holds the same invariants:
//  - the folder afterwards holds exactly what it held before plus the complete
//    outputs of the files translated before the fault: sources and existing
//    files byte-identical, no partial output, no temporary file left;
//  - the log holds the lines of those files and then one Portuguese line that
//    names the failing file and the cause (or, for rows that are no fault to
//    the user, the normal lines and the summary);
//  - a next batch, with the same program state, works.
// The faults are real: the kernel gives the error. Where a fault depends on a
// moment (a file deleted between the listing and the read), a
// FaultyFileSystem makes the real change at that moment. Faults that must
// not reach the test process (a file-size limit, dropped privileges, a
// private mount) are made in a child process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "disk/real_file_system.h"
#include "disk/temporary_files.h"
#include "testing/faulty_file_system.h"
#include "testing/folder_snapshot.h"
#include "testing/hostile_names.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/sample_subtitles.h"
#include "testing/scripted_translator.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/folder_batch.h"
#include "translation/names.h"
#include "translation/paths.h"

#ifdef __linux__
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/child_process.h"
#include "testing/folder_watch.h"
#include "testing/process_faults.h"
#endif

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using Operation = test::FaultyFileSystem::Operation;
using Names = std::vector<std::string>;

const std::string kSubtitle =
    "1\n00:00:01,000 --> 00:00:03,500\nWhere are you going?\n\n"
    "2\n00:00:04,500 --> 00:00:07,000\nEu já falei: amanhã às três.\n\n";

// The scripted service upper-cases ASCII letters; time lines come back intact.
std::string translated(std::string_view source) { return test::upper_ascii(source); }
// What the translation of `source` holds on the disk (the system's line ends).
std::string on_disk(std::string_view source) { return test::as_written(translated(source)); }

using test::failure_line;
using test::saved_lines;
using test::summary_line;

// The subtitle names of `folder` in the order the system lists them.
Names listing_order(const fs::path& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(to_utf8(entry.path().filename()));
  }
  return names;
}

// Everything one row works with; fresh for every row.
struct Bench {
  explicit Bench(RealFileSystem::Moves moves) : real(moves) {
    script.transform = [](std::string_view text) { return translated(text); };
  }
  test::TempFolder folder;     // the chosen folder
  test::TempFolder elsewhere;  // where a row may move the folder to
  test::TempFolder healthy;    // the folder of the next batch
  RealFileSystem real;
  FaultyFileSystem faulty{real};
  test::Script script;
  int contador_tarefas = 0;
};

// What a row expects of its batch.
struct Expected {
  std::string log;
  test::NewFiles added = {};  // the outputs written before the fault
  fs::path look_at = {};      // where the folder is afterwards; empty: where it was
  Names removed = {};         // what the fault itself deleted
};

enum class Isolation {
  kNone,
  kUnprivileged,   // in a child that has given up root's powers
  kFileSizeLimit,  // in a child whose files may not grow past 16 KiB
};

struct Row {
  std::string name;
  std::function<Expected(Bench&)> prepare;  // makes the folder and arms the fault
  Isolation isolation = Isolation::kNone;
  RealFileSystem::Moves moves{};
};

// A batch over a fresh folder with one healthy subtitle, with the same
// program state. Returns what went wrong, empty when it worked.
std::string next_batch_problems(Bench& bench) {
  const fs::path folder = bench.healthy.path();
  test::TempFolder::write_at(folder / "Depois.srt", kSubtitle);
  const int count_before = bench.contador_tarefas;
  test::RecordingLog log;
  translate_folder(Context{log, bench.faulty, bench.script.factory(), bench.contador_tarefas},
                   folder);
  std::string problems;
  if (log.text() != saved_lines("Depois.pt.srt") + summary_line(count_before + 1)) {
    problems += "next batch logged: " + log.text();
  }
  if (test::sorted_names(folder) != Names{"Depois.pt.srt", "Depois.srt"} ||
      test::read_file(folder / "Depois.pt.srt") != on_disk(kSubtitle)) {
    problems += "next batch did not write its output\n";
  }
  return problems;
}

// The log of the row's batch and the next batch's problems.
struct Outcome {
  std::string log;
  std::string next_batch;
};

Outcome run_batches(Bench& bench) {
  test::RecordingLog log;
  translate_folder(Context{log, bench.faulty, bench.script.factory(), bench.contador_tarefas},
                   bench.folder.path());
  Outcome outcome{log.text(), ""};
  outcome.next_batch = next_batch_problems(bench);
  return outcome;
}

#ifdef __linux__
// Two texts through a pipe: each as its length, a colon, then its bytes.
std::string encode(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += std::to_string(part.size()) + ":" + part;
  return out;
}

std::vector<std::string> decode(std::string_view text) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const std::size_t colon = text.find(':');
    const std::size_t size = std::stoul(std::string(text.substr(0, colon)));
    parts.emplace_back(text.substr(colon + 1, size));
    text.remove_prefix(colon + 1 + size);
  }
  return parts;
}

Outcome run_batches_in_child(Bench& bench, Isolation isolation) {
  const auto parts = decode(test::run_in_child([&] {
    if (isolation == Isolation::kUnprivileged && !test::drop_privileges()) {
      throw std::runtime_error("could not give up root's powers");
    }
    if (isolation == Isolation::kFileSizeLimit) {
      // Past the limit, write() fails with EFBIG instead of killing the process.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{16 * 1024, 16 * 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    }
    const Outcome outcome = run_batches(bench);
    return encode({outcome.log, outcome.next_batch});
  }));
  return {parts.at(0), parts.at(1)};
}
#endif

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class FolderBatchFaultTest : public ::testing::TestWithParam<Row> {};

TEST_P(FolderBatchFaultTest, KeepsEverythingAndSaysWhatHappened) {
  const Row& row = GetParam();
  Bench bench(row.moves);
  const Expected expected = row.prepare(bench);
  const test::FolderSnapshot before = test::snapshot(bench.folder.path());

  Outcome outcome;
  if (row.isolation == Isolation::kNone) {
    outcome = run_batches(bench);
  } else {
#ifdef __linux__
    // The next batch runs in the same child, so it must be free to write.
    fs::permissions(bench.healthy.path(), fs::perms::all);
    outcome = run_batches_in_child(bench, row.isolation);
#else
    GTEST_SKIP() << "needs a child process with Linux's limits";
#endif
  }

  EXPECT_EQ(outcome.log, expected.log);
  test::FolderSnapshot kept = before;
  for (const auto& name : expected.removed) kept.erase(name);
  const fs::path look_at = expected.look_at.empty() ? bench.folder.path() : expected.look_at;
  EXPECT_EQ(test::unexpected_changes(kept, test::snapshot(look_at), expected.added), "");
  if (!expected.look_at.empty()) {
    EXPECT_FALSE(fs::exists(bench.folder.path())) << "the vanished folder was made again";
  }
  EXPECT_EQ(outcome.next_batch, "");
}

// --- The rows -------------------------------------------------------------

std::string as_is(std::string_view name) { return std::string(name); }

// Writes `names` holding kSubtitle and expects all of them translated, in
// listing order; `shown` is how the log shows an output's name.
Expected all_translated(Bench& bench, const Names& names,
                        const std::function<std::string(std::string_view)>& shown = as_is) {
  for (const auto& name : names) bench.folder.write(name, kSubtitle);
  Expected expected;
  int count = 0;
  for (const auto& name : listing_order(bench.folder.path())) {
    const std::string output = without_extension(name) + ".pt.srt";
    expected.log += saved_lines(shown(output));
    expected.added[output] = on_disk(kSubtitle);
    ++count;
  }
  expected.log += summary_line(count);
  return expected;
}

// The line that says a source was read in another encoding than UTF-8.
std::string read_as(std::string_view shown_name, std::string_view encoding) {
  return "O arquivo " + std::string(shown_name) + " não está em UTF-8; foi lido como " +
         std::string(encoding) + ".\n";
}

std::string utf16le_with_bom(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// About 100 MB of real-shaped subtitle.
std::string hundred_megabytes() {
  const std::string piece = test::sample_subtitle({.cues = 20000});
  return test::repeat(piece, 100'000'000 / piece.size() + 1);
}

std::vector<Row> file_rows() {
  std::vector<Row> rows = {
      {"AFolderNamedLikeASubtitle",
       [](Bench& b) {
         fs::create_directory(b.folder.path() / "x.srt");
         b.folder.write("x.srt/dentro.txt", "nada");
         return Expected{failure_line("x.srt", "é uma pasta, não um arquivo")};
       }},
      {"Latin1",
       [](Bench& b) {
         b.folder.write("velho.srt", "1\n00:00:01,000 --> 00:00:02,000\nOl\xE1, voc\xEA!\n");
         return Expected{
             read_as("velho.srt", "windows-1252") + saved_lines("velho.pt.srt") + summary_line(1),
             {{"velho.pt.srt", on_disk("1\n00:00:01,000 --> 00:00:02,000\nOlá, você!\n")}}};
       }},
      {"Utf16WithByteOrderMark",
       [](Bench& b) {
         b.folder.write("largo.srt", utf16le_with_bom("1\r\n00:00:01,000 --> 00:00:02,000\r\nHi"));
         return Expected{
             read_as("largo.srt", "UTF-16LE") + saved_lines("largo.pt.srt") + summary_line(1),
             {{"largo.pt.srt", on_disk("\xEF\xBB\xBF"
                                       "1\n00:00:01,000 --> 00:00:02,000\nHi")}}};
       }},
      {"ABinaryFileNamedLikeASubtitle",
       [](Bench& b) {
         b.folder.write("legenda.srt", std::string("\x1F\x8B\x08\0\0\0\0\0\x02\x03\xCB\x48", 12));
         return Expected{
             failure_line("legenda.srt", "o arquivo não parece ser um texto de legendas")};
       }},
      {"AnEmptyFile",
       [](Bench& b) {
         b.folder.write("vazio.srt", "");
         return Expected{saved_lines("vazio.pt.srt") + summary_line(1), {{"vazio.pt.srt", ""}}};
       }},
      {"A100MegabyteFile",
       [](Bench& b) {
         const std::string big = hundred_megabytes();
         b.folder.write("grande.srt", big);
         return Expected{"Traduzindo o arquivo.\n" + saved_lines("grande.pt.srt") + summary_line(1),
                         {{"grande.pt.srt", on_disk(big)}}};
       }},
#ifndef _WIN32
      // Symbolic links need an administrator on Windows (and wine has none).
      {"ADanglingLink",
       [](Bench& b) {
         fs::create_symlink(b.folder.path() / "nada", b.folder.path() / "perdido.srt");
         return Expected{failure_line("perdido.srt", "o arquivo não foi encontrado")};
       }},
#endif
      {"SourceVanishedAfterListing",
       [](Bench& b) {
         b.folder.write("a.srt", kSubtitle);
         b.faulty.before(Operation::kRead, 1, [](const fs::path& source) { fs::remove(source); });
         Expected expected{failure_line("a.srt", "o arquivo não foi encontrado")};
         expected.removed = {"a.srt"};
         return expected;
       }},
      {"FolderVanishedMidBatch",
       [](Bench& b) {
         b.folder.write("a.srt", kSubtitle);
         b.folder.write("b.srt", kSubtitle);
         const Names order = listing_order(b.folder.path());
         const fs::path moved = b.elsewhere.path() / "movida";
         // Someone moves the folder while its second file is being translated.
         b.faulty.before(Operation::kWriteNew, 2,
                         [&b, moved](const fs::path&) { fs::rename(b.folder.path(), moved); });
         const std::string first = without_extension(order[0]) + ".pt.srt";
         Expected expected{saved_lines(first) + failure_line(order[1], "a pasta não existe mais"),
                           {{first, on_disk(kSubtitle)}}};
         expected.look_at = moved;
         return expected;
       }},
      {"ANameTooLongForItsOutput",
       [](Bench& b) {
         // 255 bytes, the most a name may have; its output would have 258.
         const std::string name = std::string(251, 'x') + ".srt";
         b.folder.write(name, kSubtitle);
         return Expected{failure_line(name, "o nome do arquivo é longo demais")};
       }},
      {"ALongNameWhoseOutputStillFits",
       [](Bench& b) { return all_translated(b, {std::string(236, 'x') + ".srt"}); }},
      {"HostileNames",
       [](Bench& b) {
         // The log shows a byte that is not UTF-8 as U+FFFD; the output
         // keeps the name's own bytes.
         return all_translated(
             b, Names(std::begin(test::kHostileNames), std::end(test::kHostileNames)),
             [](std::string_view output) { return display_text(output); });
       }},
  };
  // Whatever way the temporary file is moved into place, an output that
  // someone else makes between the check and the write is never replaced.
  const std::pair<const char*, RealFileSystem::Moves> moves[] = {
      {"Rename", {.rename_noreplace = true, .hard_link = true}},
      {"HardLink", {.rename_noreplace = false, .hard_link = true}},
      {"ExclusiveCreate", {.rename_noreplace = false, .hard_link = false}},
  };
  for (const auto& [how, with] : moves) {
    rows.push_back({std::string("OutputCreatedBetweenCheckAndWriteBy") + how,
                    [](Bench& b) {
                      b.folder.write("a.srt", kSubtitle);
                      b.faulty.before(Operation::kWriteNew, 1, [](const fs::path& output) {
                        test::TempFolder::write_at(output, "de outra pessoa");
                      });
                      return Expected{
                          failure_line("a.srt", "já existe um arquivo com o nome da tradução"),
                          {{"a.pt.srt", "de outra pessoa"}}};
                    },
                    Isolation::kNone, with});
  }
#ifndef _WIN32
  // Names the Windows file systems do not allow.
  rows.push_back({"AFailingFileWithAMetacharacterName", [](Bench& b) {
                    const std::string name = "[exec touch pwned] $x {\"q\\\"} ;.srt";
                    b.folder.write(name, "Ol\xE1");
                    return Expected{failure_line(
                        name,
                        "não foi possível reconhecer a codificação do arquivo; salve-o como UTF-8 "
                        "(no Bloco de Notas: Salvar como, Codificação: UTF-8)")};
                  }});
  rows.push_back({"AFailingFileWhoseNameIsNotUtf8", [](Bench& b) {
                    b.folder.write("caf\xE9.srt", std::string("\x89PNG\r\n\x1A\n\0\0", 10));
                    // The log shows the byte that is not UTF-8 as U+FFFD.
                    return Expected{failure_line("caf\xEF\xBF\xBD.srt",
                                                 "o arquivo não parece ser um texto de legendas")};
                  }});
  rows.push_back(
      {"ANameThatIsNotUtf8OfAFileThatIsNotUtf8", [](Bench& b) {
         // The line that names the encoding shows the name as the others do.
         b.folder.write("caf\xE9.srt", "1\n00:00:01,000 --> 00:00:02,000\nS\xE3o Paulo\n");
         return Expected{
             read_as("caf\xEF\xBF\xBD.srt", "windows-1252") +
                 saved_lines("caf\xEF\xBF\xBD.pt.srt") + summary_line(1),
             {{"caf\xE9.pt.srt", on_disk("1\n00:00:01,000 --> 00:00:02,000\nSão Paulo\n")}}};
       }});
#endif
#ifdef __linux__
  rows.push_back({"ADiskReadError", [](Bench& b) {
                    // Reading this process's memory at offset 0 fails with EIO.
                    fs::create_symlink("/proc/self/mem", b.folder.path() / "defeito.srt");
                    return Expected{
                        failure_line("defeito.srt", "erro de leitura ou gravação no disco")};
                  }});
  rows.push_back({"AFifoNamedLikeASubtitle", [](Bench& b) {
                    // Opening it to read would wait for ever for a writer.
                    if (mkfifo((b.folder.path() / "fila.srt").c_str(), 0644) != 0) {
                      throw std::runtime_error("mkfifo failed");
                    }
                    return Expected{failure_line("fila.srt", "não é um arquivo comum")};
                  }});
  rows.push_back({"ALinkToADeviceThatNeverEnds", [](Bench& b) {
                    // Reading it to its end would take all the memory there is.
                    fs::create_symlink("/dev/zero", b.folder.path() / "zero.srt");
                    return Expected{failure_line("zero.srt", "não é um arquivo comum")};
                  }});
  rows.push_back({"SourceNotReadable",
                  [](Bench& b) {
                    const fs::path source = b.folder.write("trancado.srt", kSubtitle);
                    fs::permissions(source, fs::perms::none);
                    return Expected{
                        failure_line("trancado.srt", "sem permissão para ler o arquivo")};
                  },
                  Isolation::kUnprivileged});
  rows.push_back({"FolderNotWritable",
                  [](Bench& b) {
                    b.folder.write("a.srt", kSubtitle);
                    fs::permissions(b.folder.path(),
                                    fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
                    return Expected{failure_line("a.srt", "sem permissão para gravar na pasta")};
                  },
                  Isolation::kUnprivileged});
  rows.push_back(
      {"AStaleTemporaryFileThatCannotBeRemoved",
       [](Bench& b) {
         // Left by a killed run of this user, in a folder this user
         // may no longer change; the folder's subtitle was done before.
         b.folder.write("a.srt", kSubtitle);
         b.folder.write("a.pt.srt", on_disk(kSubtitle));
         const fs::path left = b.folder.write(temporary_name(7), "meia tradução");
         if (::geteuid() == 0 && ::chown(left.c_str(), 65534, 65534) != 0) {
           throw std::runtime_error("chown failed");
         }
         fs::last_write_time(
             left, fs::file_time_type::clock::now() - kStaleAfter - std::chrono::minutes(1));
         fs::permissions(b.folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
         return Expected{"O arquivo a.srt já foi traduzido anteriormente...\n\n" + summary_line(0)};
       },
       Isolation::kUnprivileged});
  rows.push_back(
      {"AWriteThatFailsPartWay",
       [](Bench& b) {
         // Its output passes the child's 16 KiB file-size limit.
         b.folder.write("grande.srt", test::repeat("linha\n", 64 * 1024 / 6));
         return Expected{
             "Traduzindo o arquivo.\n" +
             failure_line("grande.srt", "o arquivo traduzido é grande demais para este disco")};
       },
       Isolation::kFileSizeLimit});
#endif
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Files, FolderBatchFaultTest, ::testing::ValuesIn(file_rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

#ifdef __linux__
// Rows on a small disk of the test's own: a tmpfs mounted in a private mount
// namespace of a child process, really full or really read-only. Where the
// machine forbids such namespaces the rows are skipped, saying why.
class SmallDiskFaultTest : public ::testing::Test {
 protected:
  // Mounts the disk on the chosen folder, runs `prepare` there (as the row's
  // own "before"), then the batches; all in the child, which alone sees the
  // disk.
  void run(std::size_t disk_bytes, const std::function<Expected(Bench&)>& prepare,
           RealFileSystem::Moves moves = {}) {
    Bench bench(moves);
    const auto parts = decode(test::run_in_child([&] {
      const std::string why = test::mount_private_tmpfs(bench.folder.path(), disk_bytes);
      if (!why.empty()) return encode({"skip", why});
      const Expected expected = prepare(bench);
      const test::FolderSnapshot before = test::snapshot(bench.folder.path());
      const Outcome outcome = run_batches(bench);
      const std::string changes =
          test::unexpected_changes(before, test::snapshot(bench.folder.path()), expected.added);
      return encode({"ran", outcome.log, expected.log, changes, outcome.next_batch});
    }));
    if (parts.at(0) == "skip") GTEST_SKIP() << "no private mount here: " << parts.at(1);
    EXPECT_EQ(parts.at(1), parts.at(2));
    EXPECT_EQ(parts.at(3), "");
    EXPECT_EQ(parts.at(4), "");
  }
};

TEST_F(SmallDiskFaultTest, ADiskThatFillsUpDuringTheWrite) {
  run(64 * 1024, [](Bench& b) {
    // 20 KiB of subtitle and 32 KiB of other files leave 12 KiB free: the
    // output, as long as the source, fills the disk part-way through.
    b.folder.write("cheio.srt", test::repeat("linha\n", 20 * 1024 / 6));
    b.folder.write("outros.bin", std::string(32 * 1024, 'o'));
    return Expected{"Traduzindo o arquivo.\n" +
                    failure_line("cheio.srt", "não há espaço livre no disco")};
  });
}

TEST_F(SmallDiskFaultTest, ADiskThatFillsUpWhileTheOutputIsCreatedDirectly) {
  // Where the disk can neither rename without replacing nor link, the output
  // is created and written directly once the temporary file is complete.
  // 20 KiB of subtitle and 16 KiB of other files leave 28 KiB free: room for
  // the temporary file, not for the output beside it, which is removed
  // half-written.
  run(64 * 1024,
      [](Bench& b) {
        b.folder.write("cheio.srt", test::repeat("linha\n", 20 * 1024 / 6));
        b.folder.write("outros.bin", std::string(16 * 1024, 'o'));
        return Expected{"Traduzindo o arquivo.\n" +
                        failure_line("cheio.srt", "não há espaço livre no disco")};
      },
      {.rename_noreplace = false, .hard_link = false});
}

TEST_F(SmallDiskFaultTest, AReadOnlyDisk) {
  run(64 * 1024, [](Bench& b) {
    b.folder.write("a.srt", kSubtitle);
    if (!test::remount_read_only(b.folder.path())) {
      throw std::runtime_error("could not remount read-only");
    }
    return Expected{failure_line("a.srt", "o disco é somente leitura")};
  });
}

// A user who ends the program by force while it writes: the batch runs in a
// child process that is killed with SIGKILL the moment its temporary file
// appears, again and again; later the user chooses the folder once more.
class KilledBatchFaultTest : public ::testing::Test {
 protected:
  KilledBatchFaultTest() {
    for (const auto& name : sources) {
      folder.write(name, big);
      outputs[without_extension(name) + ".pt.srt"] = on_disk(big);
    }
    before = test::snapshot(folder.path());
  }

  void batch(test::RecordingLog& log) {
    RealFileSystem real;
    test::Script script;
    script.transform = [](std::string_view text) { return translated(text); };
    int contador_tarefas = 0;
    translate_folder(Context{log, real, script.factory(), contador_tarefas}, folder.path());
  }

  // The temporary files in the folder.
  std::vector<fs::path> temporaries() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (is_temporary_name(entry.path().filename())) found.push_back(entry.path());
    }
    return found;
  }

  // What differs from the sources plus complete outputs, temporary files aside.
  std::string changes_but_temporaries() const {
    test::FolderSnapshot now = test::snapshot(folder.path());
    test::NewFiles written;
    std::erase_if(now, [](const auto& entry) { return is_temporary_name(fs::path(entry.first)); });
    for (const auto& [name, entry] : now) {
      if (outputs.contains(name)) written[name] = outputs.at(name);
    }
    return test::unexpected_changes(before, now, written);
  }

  test::TempFolder folder;
  const Names sources = {"Episódio 1.srt", "Episódio 2.srt", "Episódio 3.srt"};
  // Large enough that a write lasts well past the moment the kill is sent.
  const std::string big = test::sample_subtitle_of_size(2 * 1024 * 1024);
  test::NewFiles outputs;
  test::FolderSnapshot before;
};

TEST_F(KilledBatchFaultTest, KillsAsWritesStartLoseNothingAndLeaveNothingForLong) {
  for (int kill = 1; kill <= 3; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    test::FolderWatch watch(folder.path());
    const pid_t child = test::start_child([this] {
      test::RecordingLog log;
      batch(log);
    });
    const bool writing =
        watch.wait_for([](const fs::path& name) { return is_temporary_name(name); }, child,
                       std::chrono::seconds(60));
    const bool killed = test::kill_child(child);
    ASSERT_TRUE(writing && killed) << "the batch ended before it started a write";
    // No output but complete ones, no source changed; a temporary file may be left.
    EXPECT_EQ(changes_but_temporaries(), "");
  }
  const std::vector<fs::path> left = temporaries();
  ASSERT_FALSE(left.empty()) << "no kill came while a temporary file was being written";

  // The user comes back later: what the kills left has not changed for longer than the margin.
  for (const auto& path : left) {
    fs::last_write_time(path,
                        fs::file_time_type::clock::now() - kStaleAfter - std::chrono::minutes(1));
  }
  int missing = 0;
  for (const auto& [name, content] : outputs) missing += fs::exists(folder.path() / name) ? 0 : 1;
  test::RecordingLog log;
  batch(log);

  EXPECT_TRUE(log.text().ends_with(summary_line(missing))) << log.text();
  EXPECT_EQ(log.text().find("Erro"), std::string::npos) << log.text();
  EXPECT_EQ(test::unexpected_changes(before, test::snapshot(folder.path()), outputs), "");
}
#endif

}  // namespace
}  // namespace tradutor
