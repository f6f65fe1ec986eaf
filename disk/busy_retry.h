// Trying a file operation again while another program holds the file for a
// moment. On Windows a file that was just closed is often opened at once by
// an antivirus or the search indexer; moving or removing it then fails for a
// moment with an error that says "denied" or "in use".
#pragma once

#include <chrono>
#include <functional>
#include <span>

namespace tradutor {

// The pauses between tries: short and growing, about 2 seconds in all.
std::span<const std::chrono::milliseconds> busy_pauses();

using Pause = std::function<void(std::chrono::milliseconds)>;

// A Pause that sleeps.
void sleep_for(std::chrono::milliseconds pause);

// Runs `attempt`, which returns 0 on success or its error, until it succeeds,
// fails with an error for which `busy` is false, or every pause of
// busy_pauses() is spent; `pause` waits before each new try. Returns what the
// last try returned.
unsigned long retry_while_busy(const std::function<unsigned long()>& attempt,
                               const std::function<bool(unsigned long)>& busy, const Pause& pause);

}  // namespace tradutor
