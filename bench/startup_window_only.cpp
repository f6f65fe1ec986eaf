// For the start-up benchmark only: the desktop program's own start-up and
// window (run_program, exactly as the program runs it) with a scripted
// translator instead of the web client, so that libcurl and the libraries it
// loads are left out. Never installed.
#include <stop_token>

#include "app/program.h"
#include "testing/scripted_translator.h"

int main(int /*argc*/, char* argv[]) {
  tradutor::test::Script script;
  return tradutor::app::run_program(argv[0],
                                    [&script](const std::stop_token&) { return script.factory(); });
}
