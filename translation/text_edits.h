// Replacing some spans of a text at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tradutor {

// The bytes [start, end) of a text, to be replaced by `replacement` (a view
// into text that outlives the edit).
struct TextEdit {
  std::size_t start;
  std::size_t end;
  std::string_view replacement;
};

// Applies `edits` (in order of `start`, none overlapping another) to `text`.
inline void apply_edits(std::string& text, const std::vector<TextEdit>& edits) {
  if (edits.empty()) return;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t copied = 0;
  for (const TextEdit& edit : edits) {
    out.append(text, copied, edit.start - copied).append(edit.replacement);
    copied = edit.end;
  }
  out.append(text, copied);
  text = std::move(out);
}

}  // namespace tradutor
