// tradutor_tls_front -- COMMAND [ARGUMENTS...]
//
// Runs COMMAND with a host of TLS fronts (tls_front_host.h) whose control
// port is in the environment variable TRADUTOR_TLS_FRONT, and ends with
// COMMAND's status once it ends. The signals that stop a program are passed
// on to COMMAND. scripts/windows/wine-run.sh runs every Windows program
// through it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "testing/service/tls_front.h"
#include "testing/service/tls_front_host.h"

extern char** environ;

namespace {

volatile std::sig_atomic_t command_pid = 0;

void pass_on(int signal_number) {
  if (command_pid > 0) ::kill(static_cast<pid_t>(command_pid), signal_number);
}

// COMMAND's status as a shell gives it: its exit code, or 128 + the signal
// that ended it.
int status_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--") != 0) {
    std::fprintf(stderr, "usage: %s -- COMMAND [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  // A client that goes away mid-answer is no reason to stop.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const tradutor::test::TlsFrontHost host;
    const std::string port = std::to_string(host.port());
    ::setenv(tradutor::test::kTlsFrontVariable, port.c_str(), 1);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
      std::signal(signal_number, pass_on);
    }
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ);
    if (error != 0) {
      std::fprintf(stderr, "tradutor_tls_front: cannot run %s: %s\n", argv[2],
                   std::strerror(error));
      return 127;
    }
    command_pid = pid;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return 1;
    }
    return status_of(status);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tradutor_tls_front: %s\n", error.what());
    return 1;
  }
}
