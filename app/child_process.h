// ChildProcess: runs a program of the build for a test, its standard output
// and error going to one file. POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tradutor::app::testing {

class ChildProcess {
 public:
  // Starts `program` with `arguments`, in this process's environment less
  // the variables named in `unset`, writing what it prints to `output`.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& unset, std::filesystem::path output);
  // Kills the child if it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the child to end, for at most `limit` (a guard against a hang,
  // not a measure): its exit status (128 + the signal's number when a signal
  // ended it), or nothing if it still ran, in which case it has been killed.
  std::optional<int> wait(std::chrono::seconds limit);

  // What the child printed so far.
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_;
};

}  // namespace tradutor::app::testing
