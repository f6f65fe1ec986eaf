// Generated subtitles shaped like real ones, for tests and benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tradutor::test {

struct SampleOptions {
  int cues = 300;
  unsigned seed = 1;
  // Every this many cues, one line runs to about 300 characters.
  int long_line_every = 50;
  // Every this many cues (0: never), the cue's text is one line of about
  // 6000 characters of words with no line break in it, longer than a block
  // (a pasted paragraph, song lyrics in one line).
  int very_long_line_every = 0;
  // What ends each line: "\n", or "\r\n" as in files made on Windows.
  std::string_view line_end = "\n";
  // Whether the text starts with a byte-order mark (U+FEFF).
  bool byte_order_mark = false;
};

// A SubRip text of `cues` numbered cues, each with its time line and one or
// two lines of English or accented Portuguese dialogue, a blank line between
// cues.
std::string sample_subtitle(const SampleOptions& options = {});

// A sample subtitle of whole cues, of at least `bytes` bytes and less than a
// cue more. `options.cues` is ignored.
std::string sample_subtitle_of_size(std::size_t bytes, SampleOptions options = {});

// The time line of cue number `index` (1-based), e.g. "00:00:01,000 --> 00:00:03,500".
std::string sample_time_line(int index);

}  // namespace tradutor::test
