// Generated subtitles shaped like real ones, for tests and benchmarks.
#pragma once

#include <string>

namespace tradutor::testing {

struct SampleOptions {
  int cues = 300;
  unsigned seed = 1;
  // Every this many cues, one line runs to about 300 characters.
  int long_line_every = 50;
};

// A SubRip text of `cues` numbered cues, each with its time line and one or
// two lines of English or accented Portuguese dialogue, a blank line between
// cues, line feeds only.
std::string sample_subtitle(const SampleOptions& options = {});

// The time line of cue number `index` (1-based), e.g. "00:00:01,000 --> 00:00:03,500".
std::string sample_time_line(int index);

}  // namespace tradutor::testing
