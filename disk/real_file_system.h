// RealFileSystem: FileSystem on the machine's disks.
//
// read takes only regular files: a folder, a FIFO or a device is refused
// before anything is read, since reading one could wait or grow for ever. On
// Windows a path that the running system takes for a device ("\\.\COM1") is
// refused before it is opened; a file named "CON.srt" is read, through the
// long form, as the file it is.
//
// check_output does nothing on Linux. On Windows it refuses an output that
// the programs knowing only Windows' classic rules (Explorer, the players,
// Notepad) could not open by its usual path: a name that the running system
// takes for a device (its own answer, GetFullPathNameW's "\\.\CON": Windows
// 10 gives it for "CON.pt.srt", Windows 11 does not), or a path of more than
// 259 UTF-16 units, counted without the long form's prefix, when the source's
// own path has at most 259 (a source already past the limit is one the user's
// own tools cope with, and its output is written as it always was).
//
// write_new writes a hidden temporary file beside the target (named as
// temporary_files.h says; on Windows hidden by its attribute, which is taken
// off before the move), flushes it to disk, then moves it to the
// target's name with a move that fails rather than replace anything. Where the folder's file
// system has no such move (FAT and exFAT have no hard links, some have no
// no-replace rename), the target is created exclusively and written directly
// instead. Whatever fails, the temporary file and any partial target are
// removed.
//
// On Windows every path goes to the system in the extended-length form
// (extended_path.h), so that a deep folder passes the 260-character limit,
// and the move and the removal of the temporary file are tried again for
// about 2 seconds each while another program (an antivirus) holds the file.
// A temporary file still held when its removal gives up cannot be removed
// until that program lets go of it: it is removed at the next sweep (the
// next batch's start) or when the RealFileSystem goes (the program's end),
// whichever comes first, rather than by waiting longer, which would keep the
// window unanswered past the 5 seconds after which Windows calls it hung.
//
// Each system's file holds its whole side of every call, the build compiling
// one: real_file_system_posix.cpp, real_file_system_windows.cpp. What they
// share makes no system call of its own: the temporary files' names and the
// tries of names, given the system's create (temporary_files.h), the guards of
// a write and the buffer of a read (file_io.h), and the reasons
// (system_errors.h).
#pragma once

#include <utility>

#ifdef _WIN32
#include <chrono>
#include <functional>

#include "disk/busy_retry.h"
#endif

#include "translation/interfaces.h"

namespace tradutor {

class RealFileSystem : public FileSystem {
 public:
  // Which ways of moving the temporary file into place may be tried, in this
  // order; each is skipped when the file system does not support it. Tests
  // turn them off to run the fallbacks on any disk.
  struct Moves {
    bool rename_noreplace = true;
    bool hard_link = true;
  };

  RealFileSystem() = default;
  explicit RealFileSystem(Moves moves) : moves_(moves) {}
#ifdef _WIN32
  ~RealFileSystem() override;
  RealFileSystem(const RealFileSystem&) = delete;
  RealFileSystem& operator=(const RealFileSystem&) = delete;

  // The no-replace move: 0 or the system's error. It is tried again with the
  // pauses of busy_retry.h, waited out by `pause`, while another program
  // holds the file. Tests give a move that fails and record the pauses; the
  // program has MoveFileExW and real pauses.
  using Mover =
      std::function<unsigned long(const std::filesystem::path&, const std::filesystem::path&)>;
  RealFileSystem(Mover move, std::function<void(std::chrono::milliseconds)> pause)
      : move_(std::move(move)), pause_(std::move(pause)) {}
  // MoveFileExW without MOVEFILE_REPLACE_EXISTING, which never replaces.
  static unsigned long move_without_replacing(const std::filesystem::path& from,
                                              const std::filesystem::path& to);
#endif

  std::vector<std::filesystem::path> list(const std::filesystem::path& folder) override;
  bool exists(const std::filesystem::path& path) override;
  void check_output(const std::filesystem::path& source,
                    const std::filesystem::path& output) override;
  std::string read(const std::filesystem::path& path) override;
  void write_new(const std::filesystem::path& path, std::string_view content) override;
  void remove_stale_temporaries(const std::filesystem::path& folder) override;

  // Creates a new, empty temporary file beside `target`, hidden on Windows,
  // and returns its path and a descriptor open for writing that the caller
  // closes. Throws Failure when it cannot. write_new's first step; public for
  // the tests that look at the file as a write sees it.
  static std::pair<std::filesystem::path, int> create_temporary_beside(
      const std::filesystem::path& target);

 private:
  Moves moves_;
#ifdef _WIN32
  // Moves `temporary`, written and closed, to `target` without replacing
  // anything, trying again while another program holds it. Throws Failure.
  void move_into_place(const std::filesystem::path& temporary, const std::filesystem::path& target);
  // Removes a temporary file that is not to become the output, trying again
  // while another program holds it, else remembering it. Never fails.
  void discard_temporary(const std::filesystem::path& temporary) noexcept;

  Mover move_ = move_without_replacing;
  std::function<void(std::chrono::milliseconds)> pause_ = sleep_for;
  // Temporary files whose removal another program held up; see above.
  std::vector<std::filesystem::path> held_temporaries_;
  void remove_held_temporaries() noexcept;
#endif
};

}  // namespace tradutor
