// A slow network's name resolution, for the tests and the benchmarks: a
// getaddrinfo() that takes the C library's place in the program it is linked
// into (an object library, so that every library of the program, libcurl's
// resolver thread included, calls it), holds the names under ".slow.test" and
// hands every other name to the C library's own at once:
//
//   <MS>.slow.test   answers 127.0.0.1 after MS milliseconds ("5000.slow.test");
//   held.slow.test   answers 127.0.0.1 once release_held_names() is called,
//                    or after kLongestHold, whichever comes first.
//
// Any other name under ".slow.test" is not found, at once. The answer is the
// loopback address, so a fake service on 127.0.0.1 is reached through such a
// name. Each of these names is announced on standard error when its wait
// begins ("slow resolver: holding NAME") and when it ends ("slow resolver:
// answering NAME"), for a test that watches the program from another
// process. Under AddressSanitizer, whose getaddrinfo() watches the C
// library's, the next one after this program's is the sanitizer's, so it
// still sees every call. POSIX only.
#pragma once

#include <chrono>
#include <ostream>

namespace tradutor::test {

// Longer than any time-out of the client's, so that a program that waited
// for a held name to be answered is seen to have waited; short enough that
// such a program still ends.
inline constexpr std::chrono::seconds kLongestHold{20};

struct SlowResolutions {
  int begun = 0;  // names under ".slow.test" asked for in this process
  int ended = 0;  // of those, the ones answered
  bool operator==(const SlowResolutions&) const = default;
};
inline void PrintTo(const SlowResolutions& resolutions, std::ostream* out) {
  *out << resolutions.begun << " begun, " << resolutions.ended << " answered";
}

// What the resolver did in this process so far.
SlowResolutions slow_resolutions();

// Ends the wait of every name held now; names asked for later are held again.
void release_held_names();

}  // namespace tradutor::test
