#include "testing/service/slow_resolver.h"

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tradutor::test {
namespace {

constexpr std::string_view kSlowDomain = ".slow.test";
constexpr std::string_view kHeldLabel = "held";

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

// The getaddrinfo() this program's stands in front of: the C library's, or
// the sanitizer's that watches it.
GetAddrInfo next_getaddrinfo() {
  static const auto next = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return next;
}

struct State {
  std::mutex mutex;
  std::condition_variable released;
  std::uint64_t generation = 0;  // raised by each release
  SlowResolutions resolutions;
};

// Never destroyed: a resolver thread that libcurl left behind may still wait
// on it while the program ends.
State& state() {
  static State* const shared = new State;
  return *shared;
}

void announce(std::string_view what, std::string_view name) {
  const std::string line = "slow resolver: " + std::string(what) + " " + std::string(name) + "\n";
  (void)::write(STDERR_FILENO, line.data(), line.size());
}

// Waits as the name says; false when it says nothing this resolver knows.
bool wait_for(std::string_view label) {
  State& shared = state();
  if (label == kHeldLabel) {
    std::unique_lock lock(shared.mutex);
    const std::uint64_t asked_in = shared.generation;
    shared.released.wait_for(lock, kLongestHold, [&] { return shared.generation != asked_in; });
    return true;
  }
  int milliseconds = 0;
  const auto [end, error] =
      std::from_chars(label.data(), label.data() + label.size(), milliseconds);
  if (error != std::errc() || end != label.data() + label.size() || milliseconds < 0) {
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return true;
}

// getaddrinfo() as this program's: the slow names held, every other name
// handed on at once.
int resolve(const char* node, const char* service, const addrinfo* hints,
            addrinfo** result) noexcept {
  const std::string_view name = node != nullptr ? node : "";
  if (name.size() <= kSlowDomain.size() || !name.ends_with(kSlowDomain)) {
    return next_getaddrinfo()(node, service, hints, result);
  }
  try {
    State& shared = state();
    {
      const std::lock_guard lock(shared.mutex);
      ++shared.resolutions.begun;
    }
    announce("holding", name);
    const bool known = wait_for(name.substr(0, name.size() - kSlowDomain.size()));
    announce("answering", name);
    {
      const std::lock_guard lock(shared.mutex);
      ++shared.resolutions.ended;
    }
    if (!known) return EAI_NONAME;
  } catch (...) {
    return EAI_MEMORY;  // a C function: nothing may leave it
  }
  return next_getaddrinfo()("127.0.0.1", service, hints, result);
}

}  // namespace

SlowResolutions slow_resolutions() {
  State& shared = state();
  const std::lock_guard lock(shared.mutex);
  return shared.resolutions;
}

void release_held_names() {
  State& shared = state();
  {
    const std::lock_guard lock(shared.mutex);
    ++shared.generation;
  }
  shared.released.notify_all();
}

}  // namespace tradutor::test

// The C library's entry point, this program's own.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  return tradutor::test::resolve(node, service, hints, result);
}
