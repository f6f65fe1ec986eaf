#include "disk/busy_retry.h"

#include <array>
#include <thread>

namespace tradutor {

using std::chrono::milliseconds;

std::span<const milliseconds> busy_pauses() {
  static constexpr std::array<milliseconds, 8> kPauses = {
      milliseconds(10),  milliseconds(20),  milliseconds(40),  milliseconds(80),
      milliseconds(160), milliseconds(320), milliseconds(640), milliseconds(750)};
  return kPauses;
}

void sleep_for(milliseconds pause) { std::this_thread::sleep_for(pause); }

unsigned long retry_while_busy(const std::function<unsigned long()>& attempt,
                               const std::function<bool(unsigned long)>& busy, const Pause& pause) {
  unsigned long result = attempt();
  for (const milliseconds wait : busy_pauses()) {
    if (result == 0 || !busy(result)) break;
    pause(wait);
    result = attempt();
  }
  return result;
}

}  // namespace tradutor
