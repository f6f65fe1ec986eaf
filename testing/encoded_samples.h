// The table of encoded subtitles (encoded_subtitles/, made with iconv by its
// make.sh): for each file, how it was made, what a right reading of it gives
// and what the program does with it. Where the two differ, the table says so:
// the tests hold the program to what it does, the benchmark counts how often
// that is right.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tradutor::test {

// A character the program reads as another one.
struct Misreading {
  std::string_view written;  // in the text, UTF-8
  std::string_view read;     // what the program reads there instead
};

struct EncodedSample {
  std::string_view file;        // its name in encoded_subtitles/
  std::string_view written_in;  // the encoding it was written in, as iconv names it
  // Its text, texts/{text}.srt (UTF-8, line feeds); empty for what is no text.
  std::string_view text;
  // A right reading: the WHATWG name of its encoding (empty for what is no
  // text: refused), and whether the text starts with a byte-order mark.
  std::string_view right_name;
  bool marked = false;
  // What the program does: the name it reads the file as, or, when it
  // refuses the file, empty and the reason.
  std::string_view read_as;
  std::string_view refusal = {};
  std::vector<Misreading> misread = {};
};

std::span<const EncodedSample> encoded_samples();

// The file's bytes.
std::string sample_bytes(const EncodedSample& sample);
// The text a right reading gives (with U+FEFF first when it is marked).
std::string right_text(const EncodedSample& sample);
// The text the program reads: right_text with the misreadings made.
std::string text_as_read(const EncodedSample& sample);

// A sample's name in test output: its file's without ".srt", letters and digits only.
std::string sample_test_name(const EncodedSample& sample);

}  // namespace tradutor::test
