// Gate: where a test double's calls wait until the test lets them go, so
// that "while call N is under way" is a state that lasts until the test ends
// it. The calls come from any thread (a batch's worker); the test counts
// them and opens the gate. A call waits a minute at most (a guard against a
// hang, not a measure), then goes on as if let go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tradutor::test {

class Gate {
 public:
  // Lets every waiting call go, so that none outlives the test's objects.
  ~Gate() { open(); }

  // What a held call does: counts itself, then waits until the gate opens.
  void pass();
  // Lets every call go, those waiting and those to come.
  void open();
  // How many calls have come to the gate.
  int arrivals();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrivals_ = 0;
  bool open_ = false;
};

}  // namespace tradutor::test
