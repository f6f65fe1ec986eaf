// run_in_child: runs a piece of a test in a child process made by fork(), for
// faults that must not reach the test process itself: a file-size limit,
// dropped privileges, a private mount. POSIX only.
#pragma once

#include <functional>
#include <string>

namespace tradutor::testing {

// Runs `body` in a child process and returns the text it returned. The child
// ends with _exit(), so no destructor or exit handler of the test process
// runs in it (a TempFolder copied into the child is not removed twice).
// Throws std::runtime_error when the body throws or the child dies.
std::string run_in_child(const std::function<std::string()>& body);

}  // namespace tradutor::testing
