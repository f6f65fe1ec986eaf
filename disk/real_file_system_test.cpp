#include "disk/real_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "disk/temporary_files.h"
#include "testing/temp_folder.h"
#include "translation/interfaces.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "disk/busy_retry.h"
#include "disk/extended_path.h"
#else
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "testing/child_process.h"
#include "testing/process_faults.h"
#endif

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::sorted_names;
using Names = std::vector<std::string>;

std::string reason_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

// Every way of moving the temporary file into place, so that each fallback
// runs on whatever disk the tests use.
const RealFileSystem::Moves kAllMoves[] = {
    {.rename_noreplace = true, .hard_link = true},
    {.rename_noreplace = false, .hard_link = true},
    {.rename_noreplace = false, .hard_link = false},
};

TEST(RealFileSystemTest, WriteNewCreatesTheFileAndNothingElse) {
  for (const auto& moves : kAllMoves) {
    SCOPED_TRACE(std::to_string(moves.rename_noreplace) + std::to_string(moves.hard_link));
    test::TempFolder folder;
    RealFileSystem file_system(moves);
    const std::string content = "linha 1\r\nação\n" + std::string(100000, 'x');
    file_system.write_new(folder.path() / "Filme.pt.srt", content);
    EXPECT_EQ(read_file(folder.path() / "Filme.pt.srt"), content);
    EXPECT_EQ(sorted_names(folder.path()), Names{"Filme.pt.srt"});
  }
}

TEST(RealFileSystemTest, WriteNewNeverReplacesAnything) {
  for (const auto& moves : kAllMoves) {
    SCOPED_TRACE(std::to_string(moves.rename_noreplace) + std::to_string(moves.hard_link));
    test::TempFolder folder;
    RealFileSystem file_system(moves);
    folder.write("a.pt.srt", "de outra pessoa");
    fs::create_directory(folder.path() / "b.pt.srt");

    // A file or a folder: either way the name is taken.
    for (const char* taken : {"a.pt.srt", "b.pt.srt"}) {
      EXPECT_EQ(reason_of([&] { file_system.write_new(folder.path() / taken, "novo"); }),
                "já existe um arquivo com o nome da tradução")
          << taken;
    }
    EXPECT_EQ(read_file(folder.path() / "a.pt.srt"), "de outra pessoa");
    EXPECT_TRUE(fs::is_directory(folder.path() / "b.pt.srt"));
    EXPECT_EQ(sorted_names(folder.path()), (Names{"a.pt.srt", "b.pt.srt"}));
  }
}

TEST(RealFileSystemTest, WriteNewTakesTargetsNamedUpToTheSystemsLimit) {
  // 255 bytes: the temporary file's name must not be longer than the target's.
  const std::string name = std::string(248, 'x') + ".pt.srt";
  for (const auto& moves : kAllMoves) {
    SCOPED_TRACE(std::to_string(moves.rename_noreplace) + std::to_string(moves.hard_link));
    test::TempFolder folder;
    RealFileSystem file_system(moves);
    file_system.write_new(folder.path() / name, "conteúdo");
    EXPECT_EQ(read_file(folder.path() / name), "conteúdo");
    EXPECT_EQ(sorted_names(folder.path()), Names{name});
  }
}

TEST(RealFileSystemTest, TheTemporaryFileIsHiddenAndTheOutputIsNot) {
  test::TempFolder folder;
  const fs::path target = folder.path() / "Filme.pt.srt";
  const auto [temporary, fd] = RealFileSystem::create_temporary_beside(target);
#ifdef _WIN32
  const DWORD while_written = GetFileAttributesW(temporary.c_str());
  _close(fd);
  ASSERT_NE(while_written, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(while_written & FILE_ATTRIBUTE_HIDDEN, 0u) << "a leading dot hides nothing on Windows";
#else
  ::close(fd);
#endif
  EXPECT_EQ(temporary.parent_path(), folder.path());
  EXPECT_TRUE(is_temporary_name(temporary.filename())) << temporary;
  fs::remove(temporary);

  RealFileSystem().write_new(target, "conteúdo");
  EXPECT_EQ(sorted_names(folder.path()), Names{"Filme.pt.srt"});
#ifdef _WIN32
  const DWORD written = GetFileAttributesW(target.c_str());
  ASSERT_NE(written, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(written & FILE_ATTRIBUTE_HIDDEN, 0u);
#endif
}

TEST(RealFileSystemTest, WriteNewIntoAMissingFolderFails) {
  test::TempFolder folder;
  RealFileSystem file_system;
  EXPECT_EQ(reason_of([&] { file_system.write_new(folder.path() / "sumiu" / "a.pt.srt", "x"); }),
            "a pasta não existe mais");
}

TEST(RealFileSystemTest, ReadGivesTheBytesOrAReason) {
  test::TempFolder folder;
  RealFileSystem file_system;
  const std::string bytes = std::string("\0\r\n\xFF", 4) + std::string(300000, 'z');
  folder.write("a.srt", bytes);
  EXPECT_EQ(file_system.read(folder.path() / "a.srt"), bytes);
  folder.write("vazio.srt", "");
  EXPECT_EQ(file_system.read(folder.path() / "vazio.srt"), "");

  fs::create_directory(folder.path() / "pasta.srt");
  EXPECT_EQ(reason_of([&] { file_system.read(folder.path() / "pasta.srt"); }),
            "é uma pasta, não um arquivo");
  EXPECT_EQ(reason_of([&] { file_system.read(folder.path() / "nao_existe.srt"); }),
            "o arquivo não foi encontrado");
#ifdef _WIN32
  // A name that Windows 10 takes for the console is read, through the long
  // form, as the file it is; a path that is a device's is never opened.
  test::TempFolder::write_at(extended_length(folder.path() / "CON.srt"), bytes);
  EXPECT_EQ(file_system.read(folder.path() / "CON.srt"), bytes);
  for (const wchar_t* device : {LR"(\\.\NUL)", LR"(\\.\CONIN$)", LR"(\\.\COM1)"}) {
    EXPECT_EQ(reason_of([&] { file_system.read(device); }),
              "o nome do arquivo é reservado pelo Windows; renomeie o arquivo e escolha a pasta de "
              "novo");
  }
#endif
#ifdef __linux__
  // Reading a FIFO would wait for ever for a writer, a device for ever grow.
  ASSERT_EQ(mkfifo((folder.path() / "fila.srt").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", folder.path() / "zero.srt");
  for (const char* name : {"fila.srt", "zero.srt"}) {
    EXPECT_EQ(reason_of([&] { file_system.read(folder.path() / name); }), "não é um arquivo comum")
        << name;
  }
#endif
}

TEST(RealFileSystemTest, ListGivesNamesOnlyOneLevelDeep) {
  test::TempFolder folder;
  RealFileSystem file_system;
  folder.write("a.srt", "");
  folder.write(".oculto.srt", "");
  fs::create_directory(folder.path() / "sub");
  folder.write("sub/dentro.srt", "");
  Names names;
  for (const auto& name : file_system.list(folder.path())) names.push_back(name.string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{".oculto.srt", "a.srt", "sub"}));

  EXPECT_EQ(reason_of([&] { file_system.list(folder.path() / "sumiu"); }),
            "a pasta não foi encontrada");
  EXPECT_EQ(reason_of([&] { file_system.list(folder.path() / "a.srt"); }), "não é uma pasta");
}

#ifdef __linux__
// Runs `body` in a child that has given up root's powers, so that permission
// bits bind it; what it returns.
std::string unprivileged(const std::function<std::string()>& body) {
  return test::run_in_child([&] {
    if (!test::drop_privileges()) throw std::runtime_error("could not give up root's powers");
    return body();
  });
}
#endif

TEST(RealFileSystemTest, AFolderThatMayNotBeListedFailsWithItsReason) {
#ifdef __linux__
  test::TempFolder folder;
  fs::create_directory(folder.path() / "aberta");
  folder.write("aberta/a.srt", "");
  fs::create_directory(folder.path() / "trancada");
  folder.write("trancada/a.srt", "");
  fs::permissions(folder.path() / "trancada", fs::perms::none);
  // The open folder beside it shows that the child reaches both.
  EXPECT_EQ(unprivileged([&] {
              std::string seen;
              for (const auto& name : RealFileSystem().list(folder.path() / "aberta")) {
                seen += name.string();
              }
              return seen + "; " +
                     reason_of([&] { RealFileSystem().list(folder.path() / "trancada"); });
            }),
            "a.srt; sem permissão para abrir a pasta");
#else
  GTEST_SKIP() << "wine runs as the machine's root here, who may list every folder";
#endif
}

TEST(RealFileSystemTest, ExistsFailsWhenTheSystemCannotTell) {
  test::TempFolder folder;
  RealFileSystem file_system;
#ifdef _WIN32
  // A name no Windows file system takes: Windows answers ERROR_INVALID_NAME,
  // which the C++ library files under "no such file or directory".
  EXPECT_EQ(reason_of([&] { file_system.exists(folder.path() / "a<b.pt.srt"); }),
            "a pasta não existe mais");
#else
  // One byte more than a name may have.
  EXPECT_EQ(reason_of([&] { file_system.exists(folder.path() / std::string(256, 'x')); }),
            "o nome do arquivo é longo demais");
#endif
#ifdef __linux__
  fs::create_directory(folder.path() / "trancada");
  fs::permissions(folder.path() / "trancada",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The folder may be read, so its names show, but not searched: whether a
  // name is in it cannot be told.
  EXPECT_EQ(
      unprivileged([&] {
        return reason_of([&] { file_system.exists(folder.path() / "trancada" / "a.pt.srt"); });
      }),
      "sem permissão para gravar na pasta");
#endif
}

TEST(RealFileSystemTest, ExistsSeesFilesFoldersAndDanglingLinks) {
  test::TempFolder folder;
  RealFileSystem file_system;
  folder.write("a", "");
  fs::create_directory(folder.path() / "b");
  EXPECT_TRUE(file_system.exists(folder.path() / "a"));
  EXPECT_TRUE(file_system.exists(folder.path() / "b"));
  EXPECT_FALSE(file_system.exists(folder.path() / "c"));
#ifndef _WIN32
  fs::create_symlink(folder.path() / "nada", folder.path() / "d");
  EXPECT_TRUE(file_system.exists(folder.path() / "d"));
#endif
}

#ifdef _WIN32
// The output is judged by its usual path, as Windows counts it, with no
// disk asked: a network folder's path begins with two backslashes rather
// than the long form's "\\?\UNC\", and no name there is a device's.
TEST(RealFileSystemTest, CheckOutputJudgesTheUsualPathOfANetworkFolder) {
  RealFileSystem file_system;
  const std::wstring share = LR"(\\servidor\legendas\)";
  const auto on_share = [&](std::size_t units, const wchar_t* extension) {
    const std::wstring tail = std::wstring(L".") + extension;
    return fs::path(share + std::wstring(units - share.size() - tail.size(), L'x') + tail);
  };
  EXPECT_EQ(
      reason_of([&] { file_system.check_output(on_share(256, L"srt"), on_share(259, L"pt.srt")); }),
      "(no failure)");
  EXPECT_EQ(
      reason_of([&] { file_system.check_output(on_share(257, L"srt"), on_share(260, L"pt.srt")); }),
      "o caminho do arquivo traduzido teria 260 caracteres, mais do que os 259 que o "
      "Windows aceita: mova a pasta para mais perto da raiz do disco ou encurte o nome");
  // The same in the long form, as the batch may be given it.
  EXPECT_EQ(reason_of([&] {
              file_system.check_output(
                  LR"(\\?\UNC\servidor\legendas\)" + on_share(257, L"srt").filename().native(),
                  LR"(\\?\UNC\servidor\legendas\)" + on_share(260, L"pt.srt").filename().native());
            }),
            "o caminho do arquivo traduzido teria 260 caracteres, mais do que os 259 que o "
            "Windows aceita: mova a pasta para mais perto da raiz do disco ou encurte o nome");
  EXPECT_EQ(reason_of([&] { file_system.check_output(share + L"CON.srt", share + L"CON.pt.srt"); }),
            "(no failure)");
}

// A move that another program holds up `busy_tries` times with `error`, then
// the real one; the pauses are recorded, not waited out.
struct HeldMove {
  HeldMove(DWORD with, int busy) : error(with), busy_tries(busy) {}
  DWORD error;
  int busy_tries;
  int tries = 0;
  std::vector<std::chrono::milliseconds> pauses;

  RealFileSystem file_system() {
    return RealFileSystem(
        [this](const fs::path& from, const fs::path& to) -> unsigned long {
          if (tries++ < busy_tries) return error;
          return RealFileSystem::move_without_replacing(from, to);
        },
        [this](std::chrono::milliseconds pause) { pauses.push_back(pause); });
  }
};

TEST(RealFileSystemTest, TheMoveIsTriedAgainWhileAnotherProgramHoldsTheFile) {
  const int all_tries = static_cast<int>(busy_pauses().size()) + 1;
  const DWORD held_errors[] = {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION};
  for (const DWORD error : held_errors) {
    for (const int busy_tries : {1, 3, all_tries - 1}) {
      SCOPED_TRACE(std::to_string(error) + " " + std::to_string(busy_tries));
      test::TempFolder folder;
      HeldMove held{error, busy_tries};
      held.file_system().write_new(folder.path() / "Filme.pt.srt", "conteúdo");
      EXPECT_EQ(read_file(folder.path() / "Filme.pt.srt"), "conteúdo");
      EXPECT_EQ(sorted_names(folder.path()), Names{"Filme.pt.srt"});
      EXPECT_EQ(held.tries, busy_tries + 1);
      EXPECT_EQ(held.pauses.size(), static_cast<std::size_t>(busy_tries));
    }
  }
}

TEST(RealFileSystemTest, AFileHeldLongerFailsAsAnyDeniedMoveAndLeavesNothing) {
  // A denied move may be a folder that cannot be written; the other two
  // errors only ever mean another program.
  const std::pair<DWORD, const char*> cases[] = {
      {ERROR_ACCESS_DENIED, "sem permissão para gravar na pasta"},
      {ERROR_SHARING_VIOLATION, "o arquivo traduzido está aberto em outro programa"},
      {ERROR_LOCK_VIOLATION, "o arquivo traduzido está aberto em outro programa"},
  };
  for (const auto& [error, reason] : cases) {
    SCOPED_TRACE(error);
    test::TempFolder folder;
    HeldMove held{error, 1000};
    EXPECT_EQ(reason_of([&] { held.file_system().write_new(folder.path() / "a.pt.srt", "x"); }),
              reason);
    EXPECT_EQ(held.tries, static_cast<int>(busy_pauses().size()) + 1);
    const auto table = busy_pauses();
    EXPECT_EQ(held.pauses, std::vector<std::chrono::milliseconds>(table.begin(), table.end()));
    EXPECT_EQ(sorted_names(folder.path()), Names{});
  }
}

TEST(RealFileSystemTest, OtherMoveErrorsAreNotTriedAgainAndNothingIsReplaced) {
  test::TempFolder folder;
  HeldMove held{ERROR_DISK_FULL, 1};
  EXPECT_EQ(reason_of([&] { held.file_system().write_new(folder.path() / "a.pt.srt", "x"); }),
            "não há espaço livre no disco");
  EXPECT_EQ(held.tries, 1);
  EXPECT_EQ(sorted_names(folder.path()), Names{});

  // A taken name: the real move refuses at once, and the file stays as it was.
  folder.write("b.pt.srt", "de outra pessoa");
  HeldMove taken{ERROR_SHARING_VIOLATION, 2};
  EXPECT_EQ(reason_of([&] { taken.file_system().write_new(folder.path() / "b.pt.srt", "x"); }),
            "já existe um arquivo com o nome da tradução");
  EXPECT_EQ(taken.tries, 3);
  EXPECT_EQ(read_file(folder.path() / "b.pt.srt"), "de outra pessoa");
  EXPECT_EQ(sorted_names(folder.path()), Names{"b.pt.srt"});
}

// What an antivirus does to a file just closed: another handle on the
// temporary file, opened at the moment of the first move without
// FILE_SHARE_DELETE, which Windows needs to move or remove a file, and closed
// by another thread `hold` later. The moves are the real ones, with real
// pauses; the error of each is recorded.
class HandleHeldAtTheMove {
 public:
  explicit HandleHeldAtTheMove(std::chrono::milliseconds hold) : hold_(hold) {}
  ~HandleHeldAtTheMove() { let_go(); }
  HandleHeldAtTheMove(const HandleHeldAtTheMove&) = delete;
  HandleHeldAtTheMove& operator=(const HandleHeldAtTheMove&) = delete;

  RealFileSystem::Mover mover() {
    return [this](const fs::path& from, const fs::path& to) -> unsigned long {
      if (!holder_.joinable()) hold(from);
      errors.push_back(RealFileSystem::move_without_replacing(from, to));
      return errors.back();
    };
  }
  // Waits until the other handle is closed.
  void let_go() {
    if (holder_.joinable()) holder_.join();
  }

  std::vector<unsigned long> errors;
  fs::path held;

 private:
  void hold(const fs::path& file) {
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "the temporary file could not be opened: " << GetLastError();
      return;
    }
    held = file;
    holder_ = std::thread([handle, hold = hold_] {
      std::this_thread::sleep_for(hold);
      CloseHandle(handle);
    });
  }

  std::chrono::milliseconds hold_;
  std::thread holder_;
};

bool refused_for_the_holder(unsigned long error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

TEST(RealFileSystemTest, AHandleHeldForHalfASecondOnlyDelaysTheOutput) {
  test::TempFolder folder;
  HandleHeldAtTheMove holder(std::chrono::milliseconds(500));
  RealFileSystem file_system(holder.mover(), sleep_for);

  file_system.write_new(folder.path() / "Filme.pt.srt", "conteúdo");

  ASSERT_GE(holder.errors.size(), 2u);
  EXPECT_TRUE(refused_for_the_holder(holder.errors.front())) << holder.errors.front();
  EXPECT_EQ(holder.errors.back(), 0u);
  holder.let_go();
  EXPECT_EQ(read_file(folder.path() / "Filme.pt.srt"), "conteúdo");
  EXPECT_EQ(sorted_names(folder.path()), Names{"Filme.pt.srt"});
}

// Held past both the move's tries and the removal's: the write fails as a
// refused move does; the temporary file goes once the other program lets go,
// at the next batch's sweep or at the program's end.
TEST(RealFileSystemTest, AHandleHeldForFiveSecondsFailsTheWriteAndLeavesNoFile) {
  const std::pair<const char*, bool> removals[] = {{"at the next sweep", true},
                                                   {"at the program's end", false}};
  for (const auto& [when, by_the_sweep] : removals) {
    SCOPED_TRACE(when);
    test::TempFolder folder;
    HandleHeldAtTheMove holder(std::chrono::seconds(5));
    {
      RealFileSystem file_system(holder.mover(), sleep_for);
      const std::string reason =
          reason_of([&] { file_system.write_new(folder.path() / "Filme.pt.srt", "conteúdo"); });
      ASSERT_FALSE(holder.errors.empty());
      EXPECT_EQ(holder.errors.size(), busy_pauses().size() + 1);
      for (const unsigned long error : holder.errors) {
        EXPECT_TRUE(refused_for_the_holder(error)) << error;
      }
      EXPECT_EQ(reason, holder.errors.back() == ERROR_ACCESS_DENIED
                            ? "sem permissão para gravar na pasta"
                            : "o arquivo traduzido está aberto em outro programa");
      EXPECT_FALSE(fs::exists(folder.path() / "Filme.pt.srt"));
      holder.let_go();
      if (by_the_sweep) {
        file_system.remove_stale_temporaries(folder.path());
        EXPECT_EQ(sorted_names(folder.path()), Names{});
      }
    }
    EXPECT_EQ(sorted_names(folder.path()), Names{});
  }
}
#endif

}  // namespace
}  // namespace tradutor
