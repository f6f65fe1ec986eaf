// Child processes for the tests and the benchmarks. POSIX only.
//
// ChildProcess starts a program (one of the build's, or this one) with its
// arguments handed over word by word, no shell involved. run_in_child and
// start_child run a piece of this process in a child made by fork(), for
// faults that must not reach the test process itself: a file-size limit,
// dropped privileges, a private mount, a kill.
//
// One rule for how a child ended, everywhere: its exit status, or 128 + the
// signal's number when a signal ended it (as a shell says it).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tradutor::test {

class ChildProcess {
 public:
  struct Options {
    // Environment variables the child goes without; it has the rest of this
    // process's environment.
    std::vector<std::string> unset;
    // Where its standard output and error go (its input is /dev/null); when
    // empty, it prints where this process does.
    std::filesystem::path output;
  };

  // Starts argv[0] (a path) with `argv`. Throws std::system_error when it
  // cannot.
  explicit ChildProcess(const std::vector<std::string>& argv, Options options = {});
  // Kills the child (SIGKILL) if it still runs, and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the child to end, for at most `limit` (a guard against a hang,
  // not a measure): how it ended, or nothing if it still ran, in which case
  // it has been killed.
  std::optional<int> wait(std::chrono::seconds limit);
  // Asks the child to end (SIGTERM) and waits for it; how it ended.
  int stop();

  // What the child printed so far into Options::output.
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_;
};

// The program running now, as a path another process can start.
std::filesystem::path this_program();

// Runs `body` in a child process and returns the text it returned. The child
// ends with _exit(), so no destructor or exit handler of the test process
// runs in it (a TempFolder copied into the child is not removed twice).
// Throws std::runtime_error when the body throws or the child dies.
std::string run_in_child(const std::function<std::string()>& body);

// Starts `body` in a child process, which ends with _exit(0) when it returns
// (1 when it throws), and returns the child's id at once.
pid_t start_child(const std::function<void()>& body);

// Kills the child with SIGKILL, as a user ending the program by force would,
// and waits for it. Returns whether the kill ended it (false: it had ended
// already).
bool kill_child(pid_t child);

}  // namespace tradutor::test
