// run_in_child: runs a piece of a test in a child process made by fork(), for
// faults that must not reach the test process itself: a file-size limit,
// dropped privileges, a private mount. POSIX only.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace tradutor::testing {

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

}  // namespace tradutor::testing
