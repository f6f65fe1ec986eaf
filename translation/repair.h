// The repair of the time-line punctuation that machine translation disturbs
// ("00:00:01,000 -> 00: 00: 04,000" back to "00:00:01,000 --> 00:00:04,000").
//
// To each line that contains "->" (every time line, intact or shortened) it
// applies, in this order: "->" to "-->", ": " to ":", "--->" to "-->". Other
// lines are kept as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tradutor {

// Repairs a translated text that arrives in pieces (the translations of the
// blocks and the separators between them), each line as soon as it is
// complete, so the text is built once, already repaired. The result is the
// same however the text is split into pieces.
class PunctuationRepair {
 public:
  // `expected_size`: about how many bytes the whole text will have.
  explicit PunctuationRepair(std::size_t expected_size = 0);

  // Appends the next piece of the translated text.
  void append(std::string_view piece);

  // The whole text, repaired. Call once, last.
  std::string finish() &&;

 private:
  // Appends `lines`, whole lines of which only the last may lack its line feed.
  void append_lines(std::string_view lines);
  // Appends one line, without its line feed, repaired.
  void append_repaired_line(std::string_view line);

  std::string out_;
  std::string pending_;  // the start of a line whose end has not arrived yet
  std::string step1_;    // scratch for the replacements, reused line after line
  std::string step2_;
};

// The whole of `texto`, repaired.
std::string repair_punctuation(std::string_view texto);

}  // namespace tradutor
