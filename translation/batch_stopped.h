// BatchStopped: what a batch is stopped with when the program is closed while
// it runs. It is thrown from the wait hook (see translator.h) by whoever owns
// the batch, passes through the core without a line in the log (it is not a
// Failure), abandons the file under way before anything of it is written, and
// is caught again by the owner, which then ends the program.
#pragma once

#include <exception>

namespace tradutor {

class BatchStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "a tradução foi interrompida"; }
};

}  // namespace tradutor
