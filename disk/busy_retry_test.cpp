#include "disk/busy_retry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace tradutor {
namespace {

using std::chrono::milliseconds;

constexpr unsigned long kBusy = 32;   // an error `busy` accepts
constexpr unsigned long kOther = 80;  // one it does not

struct RetryCase {
  const char* name;
  std::vector<unsigned long> results;  // what the tries return, in order; the last one repeats
  unsigned long expected;
  std::size_t tries;
};
void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

class RetryWhileBusyTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryWhileBusyTest, TriesAgainOnlyWhileBusyAndWithinThePauses) {
  const RetryCase& c = GetParam();
  std::size_t tries = 0;
  std::vector<milliseconds> pauses;
  const unsigned long result =
      retry_while_busy([&] { return c.results[std::min(tries++, c.results.size() - 1)]; },
                       [](unsigned long error) { return error == kBusy; },
                       [&](milliseconds pause) { pauses.push_back(pause); });

  EXPECT_EQ(result, c.expected);
  EXPECT_EQ(tries, c.tries);
  // One pause before each new try, the table's in its order.
  const auto table = busy_pauses();
  EXPECT_EQ(pauses, std::vector<milliseconds>(
                        table.begin(), table.begin() + static_cast<std::ptrdiff_t>(c.tries - 1)));
}

const std::size_t kAllTries = busy_pauses().size() + 1;

INSTANTIATE_TEST_SUITE_P(
    Attempts, RetryWhileBusyTest,
    ::testing::Values(RetryCase{"SucceedsAtOnce", {0}, 0, 1},
                      RetryCase{"BusyOnceThenDone", {kBusy, 0}, 0, 2},
                      RetryCase{"BusyThreeTimesThenDone", {kBusy, kBusy, kBusy, 0}, 0, 4},
                      RetryCase{"BusyUntilTheLastTry",
                                [] {
                                  std::vector<unsigned long> results(kAllTries - 1, kBusy);
                                  results.push_back(0);
                                  return results;
                                }(),
                                0, kAllTries},
                      RetryCase{"BusyForEver", {kBusy}, kBusy, kAllTries},
                      RetryCase{"AnotherErrorIsFinal", {kOther}, kOther, 1},
                      RetryCase{"BusyThenAnotherError", {kBusy, kOther}, kOther, 2}),
    [](const ::testing::TestParamInfo<RetryCase>& row) { return std::string(row.param.name); });

TEST(BusyPausesTest, GrowAndLastAboutTwoSecondsInAll) {
  const auto pauses = busy_pauses();
  EXPECT_TRUE(std::is_sorted(pauses.begin(), pauses.end()));
  EXPECT_LE(pauses.front(), milliseconds(20));
  const milliseconds total = std::accumulate(pauses.begin(), pauses.end(), milliseconds(0));
  EXPECT_GE(total, milliseconds(1500));
  EXPECT_LE(total, milliseconds(2500));
}

}  // namespace
}  // namespace tradutor
