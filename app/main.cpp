// The desktop program's entry point: the real translation client, handed to
// the program. It takes no arguments and reads no settings.
#include "app/program.h"
#include "google/google_client.h"

int main(int /*argc*/, char* argv[]) {
  return tradutor::app::run_program(argv[0], tradutor::google_translator_factory());
}
