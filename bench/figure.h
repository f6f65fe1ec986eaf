// One line of the benchmark table: a figure, its target and whether it was
// met. Every benchmark program prints its details for a reader, then one such
// line per figure, which scripts/bench.sh gathers into the table.
#pragma once

#include <string>
#include <string_view>

namespace tradutor::bench {

struct Figure {
  int number;          // 1 to 6, the row of the table
  std::string what;    // e.g. "requests / ceil(chars / 5000), summed"
  std::string value;   // the measured figure, formatted
  std::string target;  // e.g. "<= 1.02"
  bool met;
};

// Prints `figure` as a tab-separated line that starts with "FIGURE".
void print_figure(const Figure& figure);

// `value` with `decimals` digits after the point.
std::string fixed(double value, int decimals);

// Whether the program was asked for a quick run with tiny sizes (a smoke
// test: the figures it prints then mean nothing).
bool smoke_requested(int argc, char** argv);

}  // namespace tradutor::bench
