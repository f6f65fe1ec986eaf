// White space at the edges of a text. The translation service does not
// reliably keep a text's leading and trailing white space, so the client
// sends only what lies between and puts the edges back around the answer.
#pragma once

#include <string_view>

namespace tradutor {

struct WhiteSpaceEdges {
  std::string_view leading;
  std::string_view inner;  // empty when the text is only white space
  std::string_view trailing;
};

// Splits `text` (valid UTF-8) so that leading + inner + trailing == text, the
// edges are the longest runs of white space at either end (every character
// with Unicode's White_Space property: spaces, tabs, line ends, no-break and
// other wide spaces) and `inner` neither begins nor ends with white space.
// A text of white space only is all `leading`. The views point into `text`.
WhiteSpaceEdges split_white_space_edges(std::string_view text);

// Whether `text` (valid UTF-8) holds nothing to translate: nothing at all,
// or only white space (as above) and U+FEFF, the byte-order mark, which is
// all that Notepad saves of an empty file in "UTF-8 with BOM". The client
// answers such a text itself: the service answers it with no text.
bool holds_nothing_to_translate(std::string_view text);

}  // namespace tradutor
