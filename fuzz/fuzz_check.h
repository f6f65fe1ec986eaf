// FUZZ_CHECK: what a fuzz target asserts. A failed check prints what failed
// and aborts, which libFuzzer reports as a crash with the input that caused
// it, and which fails the corpus replay of the normal test suite.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
