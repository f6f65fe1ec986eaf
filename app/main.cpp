// The desktop program's entry point: the real translation client, handed to
// the program with the stop its waits watch. It takes no arguments and reads
// no settings.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stop_token>
#include <utility>

#include "app/program.h"
#include "google/google_client.h"

int main(int /*argc*/, char* argv[]) {
  const int status = tradutor::app::run_program(argv[0], [](std::stop_token stop) {
    tradutor::GoogleTranslatorOptions options;
    options.stop = std::move(stop);
    return tradutor::google_translator_factory(std::move(options));
  });
  // Nothing is left to tear down, and a proxy discovery given up on may
  // still run on its helper thread inside the system's libraries: the
  // process ends without the static destructors that would pull those
  // libraries from under it.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
