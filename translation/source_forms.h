// Putting back, in the translation of one block, what the service disturbs
// and the source already has right: its time lines and its formatting tags.
//
// Time lines: when the translation holds as many lines that look like time
// lines (looks_like_time_line) as the source holds time lines (is_time_line),
// each of them is replaced, in order, by the source's time line. When the
// counts differ (the service merged or dropped a line), the time lines are
// left as the service returned them, for the punctuation repair alone.
//
// Tags: when the source holds formatting tags, each spaced-out copy of one in
// the translation is put back as the source wrote it (SourceTags).
//
// Nothing else is touched. The punctuation repair runs after this, on the
// whole text, so a source's shortened "->" still becomes "-->".
#pragma once

#include <string>
#include <string_view>

namespace tradutor {

// `source`: one block as it was sent; `translation`: its translation, changed
// in place (left as it is, without a copy, when nothing is to be put back).
void restore_source_forms(std::string_view source, std::string& translation);

}  // namespace tradutor
