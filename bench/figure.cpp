#include "bench/figure.h"

#include <cstdio>
#include <cstring>

namespace tradutor::bench {

void print_figure(const Figure& figure) {
  std::printf("FIGURE\t%d\t%s\t%s\t%s\t%s\n", figure.number, figure.what.c_str(),
              figure.value.c_str(), figure.target.c_str(), figure.met ? "met" : "MISSED");
  std::fflush(stdout);
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

bool smoke_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) return true;
  }
  return false;
}

}  // namespace tradutor::bench
