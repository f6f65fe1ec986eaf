// SubRip formatting tags (<i>, </i>, <b>, </b>, <u>, </u>, <font ...>,
// </font>, in any letter case) and the spaced-out forms machine translation
// returns them in ("</ i>", "< /b>", "<b >", "< font color=...>").
#pragma once

#include <string_view>
#include <vector>

#include "translation/text_edits.h"

namespace tradutor {

// The tags of one source text, to put back the translation's spaced-out
// copies of them as the source wrote them.
class SourceTags {
 public:
  // Views into `source`, which must outlive this.
  explicit SourceTags(std::string_view source);

  // Whether the source holds no formatting tag; then there is nothing to do.
  bool empty() const { return tags_.empty(); }

  // Adds to `edits`, in order, one edit for each spaced-out tag of
  // `translation`: a run from '<' to the next '>' on the same line, with a
  // space or tab in it, that is one of the source's tags once spaces and tabs
  // are taken out (letter case aside), and that the source does not itself
  // hold written that way. Its replacement is the source's spelling (the one
  // of the same letter case, if there is one).
  void find_spaced_out(std::string_view translation, std::vector<TextEdit>& edits) const;

 private:
  std::vector<std::string_view> tags_;    // each distinct spelling once
  std::vector<std::string_view> spaced_;  // runs with a space the source holds as written
};

// Whether `text` (from '<' to '>') is a formatting tag as a SubRip reader takes it.
bool is_format_tag(std::string_view text);

}  // namespace tradutor
