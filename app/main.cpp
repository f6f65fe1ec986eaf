// The desktop program's entry point: the real translation client, handed to
// the program with the window's keep-alive hook. It takes no arguments and
// reads no settings.
#include <utility>

#include "app/program.h"
#include "google/google_client.h"

int main(int /*argc*/, char* argv[]) {
  return tradutor::app::run_program(argv[0], [](tradutor::WaitHook keep_alive) {
    tradutor::GoogleTranslatorOptions options;
    options.while_waiting = std::move(keep_alive);
    return tradutor::google_translator_factory(std::move(options));
  });
}
