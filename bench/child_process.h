// Starting a program as a child process, for the benchmarks that must
// measure a process from its start (its memory, its start-up time). The
// arguments are handed over as they are, word by word; no shell is involved.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tradutor::bench {

// A running child; stopped (SIGTERM, then waited for) when the object goes
// unless it has already been waited for.
class ChildProcess {
 public:
  // Starts argv[0] (a path) with `argv`. When `capture_output`, its standard
  // output goes to a pipe that output() reads.
  explicit ChildProcess(const std::vector<std::string>& argv, bool capture_output = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Reads the child's standard output to its end (only when captured).
  std::string output();
  // Waits for the child to end; returns its exit status (-1 if killed).
  int wait();
  // Asks the child to end and waits for it.
  void stop();

 private:
  pid_t pid_ = -1;
  int output_fd_ = -1;
};

// The path of the program running now.
std::string this_program();

}  // namespace tradutor::bench
