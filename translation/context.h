// Context: what a batch works with. The desktop program builds one at start-up
// from the real adapters; tests build one from fakes. The referenced objects
// outlive every call that is given the context.
#pragma once

#include <stop_token>

#include "translation/file_system.h"
#include "translation/log.h"
#include "translation/translator.h"

namespace tradutor {

struct Context {
  Log& log;
  FileSystem& file_system;
  TranslatorFactory make_translator;
  // Output files written since start-up, over all batches; never reset.
  int& contador_tarefas;
  // Asked for when the program is closed during a batch: the batch then
  // stops between files and before a write, with BatchStopped. The clients
  // of make_translator watch the same stop while they wait.
  std::stop_token stop = {};
};

}  // namespace tradutor
