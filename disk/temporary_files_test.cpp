#include "disk/temporary_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "disk/real_file_system.h"
#include "testing/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "testing/child_process.h"
#include "testing/process_faults.h"
#endif

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::sorted_names;
using Names = std::vector<std::string>;

const std::string kHex = "0123456789abcdef";

TEST(TemporaryFilesTest, TheNameIsExactlyDotTradutorSixteenHexDigitsDotTmp) {
  EXPECT_EQ(temporary_name(0x1234), ".tradutor-0000000000001234.tmp");
  EXPECT_EQ(temporary_name(~0ULL), ".tradutor-ffffffffffffffff.tmp");
  EXPECT_TRUE(is_temporary_name(temporary_name(0x0123456789abcdefULL)));
  EXPECT_TRUE(is_temporary_name(fs::path(u8".tradutor-" + std::u8string(16, u8'9') + u8".tmp")));
  const Names look_alikes = {
      "tradutor-" + kHex + ".tmp",       // not hidden
      ".tradutor-" + kHex + ".tmp.srt",  // a subtitle
      ".tradutor-" + kHex + ".tmp~",
      "x.tradutor-" + kHex + ".tmp",
      ".tradutor-" + kHex + ".TMP",
      ".Tradutor-" + kHex + ".tmp",
      ".tradutor-0123456789ABCDEF.tmp",        // upper-case digits
      ".tradutor-0123456789abcdeg.tmp",        // not a digit
      ".tradutor-0123456789abcde.tmp",         // 15 digits
      ".tradutor-0123456789abcdef0.tmp",       // 17 digits
      ".tradutor-0123456789abcd\xC3\xA9.tmp",  // an accent in their place
      ".tradutor--123456789abcdef.tmp",
      ".tradutor-" + kHex + "-tmp",
      ".tradutor-.tmp",
      "",
  };
  for (const std::string& name : look_alikes) {
    EXPECT_FALSE(is_temporary_name(fs::path(std::u8string(name.begin(), name.end())))) << name;
  }
}

// Sets when `path` itself (a link is not followed) last changed.
void set_changed(const fs::path& path, fs::file_time_type when) {
#ifdef __linux__
  const auto since_1970 = std::chrono::file_clock::to_sys(when).time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_1970);
  const timespec times[2] = {
      {seconds.count(), 0},
      {seconds.count(),
       static_cast<long>(
           std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970 - seconds).count())}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
#else
  // Through a handle that folders take too (fs::last_write_time does not).
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
  // FILETIME counts 100 ns steps from 1601.
  const auto since_1970 = std::chrono::file_clock::to_sys(when).time_since_epoch();
  const auto ticks = static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10'000'000> > >(
          since_1970)
          .count() +
      116'444'736'000'000'000LL);
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const bool set = SetFileTime(handle, nullptr, nullptr, &time);
  CloseHandle(handle);
  ASSERT_TRUE(set) << path;
#endif
}

class SweepTest : public ::testing::Test {
 protected:
  // A temporary file name that is not yet in the folder.
  std::string fresh_name() { return temporary_name(0xfeed0000ULL + next_tag_++); }

  // Writes the file `name` last changed at `when`.
  void write(const std::string& name, fs::file_time_type when) {
    folder.write(name, "meia tradução");
    set_changed(folder.path() / name, when);
  }

  test::TempFolder folder;
  // Any fixed moment: the sweep is told the time.
  const fs::file_time_type changed = fs::file_time_type::clock::now() - 24h;

 private:
  unsigned next_tag_ = 0;
};

TEST_F(SweepTest, RemovesOnlyOurOwnTemporaryFilesUnchangedForTheMargin) {
  const std::string stale = fresh_name();
  const std::string fresh = fresh_name();
  write(stale, changed);
  write(fresh, changed + kStaleAfter);
  Names kept = {fresh};
  const Names others = {
      "tradutor-" + kHex + ".tmp",
      ".tradutor-" + kHex + ".tmp.srt",
      ".tradutor-0123456789ABCDEF.tmp",
      ".tradutor-0123456789abcde.tmp",
      "Filme.srt",
  };
  for (const std::string& name : others) {
    write(name, changed);
    kept.push_back(name);
  }
  const std::string folder_name = fresh_name();
  fs::create_directory(folder.path() / folder_name);
  set_changed(folder.path() / folder_name, changed);
  kept.push_back(folder_name);
#ifdef __linux__
  // A link of the name, to a file of the name elsewhere: neither is removed.
  test::TempFolder elsewhere;
  const std::string target_name = fresh_name();
  elsewhere.write(target_name, "de outro lugar");
  set_changed(elsewhere.path() / target_name, changed);
  const std::string link_name = fresh_name();
  fs::create_symlink(elsewhere.path() / target_name, folder.path() / link_name);
  set_changed(folder.path() / link_name, changed);
  kept.push_back(link_name);
  // Another user's, when the test can give a file away.
  if (::geteuid() == 0) {
    const std::string theirs = fresh_name();
    write(theirs, changed);
    ASSERT_EQ(::lchown((folder.path() / theirs).c_str(), 65534, 65534), 0);
    kept.push_back(theirs);
  }
#endif
  std::sort(kept.begin(), kept.end());
  Names all = kept;
  all.push_back(stale);
  std::sort(all.begin(), all.end());

  // At the margin, even the oldest is still taken for a running write's.
  remove_stale_temporaries(folder.path(), changed + kStaleAfter);
  EXPECT_EQ(sorted_names(folder.path()), all);

  remove_stale_temporaries(folder.path(), changed + kStaleAfter + 1s);
  EXPECT_EQ(sorted_names(folder.path()), kept);
#ifdef __linux__
  EXPECT_EQ(sorted_names(elsewhere.path()), Names{target_name});
#endif

  remove_stale_temporaries(folder.path(), changed + kStaleAfter + kStaleAfter + 1s);
  kept.erase(std::find(kept.begin(), kept.end(), fresh));
  EXPECT_EQ(sorted_names(folder.path()), kept);
}

TEST_F(SweepTest, TheRealFileSystemSweepsByTheClock) {
  const std::string stale = fresh_name();
  const std::string fresh = fresh_name();
  write(stale, fs::file_time_type::clock::now() - kStaleAfter - 1min);
  folder.write(fresh, "sendo gravado agora");
  folder.write("Filme.srt", "");
  RealFileSystem().remove_stale_temporaries(folder.path());
  EXPECT_EQ(sorted_names(folder.path()), (Names{fresh, "Filme.srt"}));
}

TEST_F(SweepTest, AFolderThatCannotBeReadIsLeftAloneWithoutAFailure) {
  // The sweep never fails: a throw out of it would end the test program.
  EXPECT_NO_THROW(remove_stale_temporaries(folder.path() / "sumiu", changed + kStaleAfter + 1s));
  EXPECT_FALSE(fs::exists(folder.path() / "sumiu"));
  const std::string stale = fresh_name();
  write(stale, changed);
  EXPECT_NO_THROW(remove_stale_temporaries(folder.path() / stale, changed + kStaleAfter + 1s));
  EXPECT_EQ(sorted_names(folder.path()), Names{stale}) << "a file given as the folder";
#ifdef __linux__
  // A folder this user may search and change but not list, with a stale
  // temporary file of this user's in it: the sweep returns and the file
  // stays; once the folder may be listed, the same sweep removes it.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((folder.path() / stale).c_str(), 65534, 65534), 0);
  }
  const auto sweep_as_this_user = [&] {
    return test::run_in_child([&] {
      if (!test::drop_privileges()) throw std::runtime_error("could not give up root's powers");
      std::error_code error;
      const fs::directory_iterator listing(folder.path(), error);
      remove_stale_temporaries(folder.path(), changed + kStaleAfter + 1s);
      std::string outcome = error ? "not listed, " : "listed, ";
      outcome += fs::exists(folder.path() / stale) ? "kept" : "removed";
      return outcome;
    });
  };
  const fs::perms search_and_change = fs::perms::owner_write | fs::perms::owner_exec |
                                      fs::perms::others_write | fs::perms::others_exec;
  fs::permissions(folder.path(), search_and_change);
  EXPECT_EQ(sweep_as_this_user(), "not listed, kept");
  fs::permissions(folder.path(),
                  search_and_change | fs::perms::owner_read | fs::perms::others_read);
  EXPECT_EQ(sweep_as_this_user(), "listed, removed");
#endif
}

}  // namespace
}  // namespace tradutor
