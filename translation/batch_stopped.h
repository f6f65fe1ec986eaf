// BatchStopped: what a batch is stopped with when the program is closed while
// it runs. Whatever waits on the batch's behalf (a translation client on the
// network or in a pause, the batch between files and before a write) throws
// it once the batch's stop is asked for (Context::stop); it passes through
// the core without a line in the log (it is not a Failure), abandons the file
// under way before anything of it is written, and is caught by whoever runs
// the batch.
#pragma once

#include <exception>

namespace tradutor {

class BatchStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "a tradução foi interrompida"; }
};

}  // namespace tradutor
