#include "translation/source_forms.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "translation/format_tags.h"
#include "translation/text_edits.h"
#include "translation/time_lines.h"

namespace tradutor {
namespace {

constexpr auto npos = std::string_view::npos;

// Where the next `c` at or after `from` is, or `end`.
const char* find_byte(const char* from, const char* end, char c) {
  const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return hit == nullptr ? end : static_cast<const char*>(hit);
}

// Calls `each(start, line)`, in order, for every line of `text` (without its
// line feed) that may be a time line: one that holds a '>' or, when
// `unicode_arrows`, the first byte of '→', '⟶', '⇒' and the other dashes
// (0xE2). Every time line holds one, and most other lines hold neither, so
// the text is scanned for those bytes rather than line by line.
template <typename Each>
void for_each_arrow_line(std::string_view text, bool unicode_arrows, Each each) {
  if (text.empty()) return;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* next_angle = find_byte(begin, end, '>');
  const char* next_lead = unicode_arrows ? find_byte(begin, end, '\xE2') : end;
  while (true) {
    const char* const hit = std::min(next_angle, next_lead);
    if (hit == end) return;
    const char* start = hit;
    while (start != begin && start[-1] != '\n') --start;
    const char* const stop = find_byte(hit, end, '\n');
    each(static_cast<std::size_t>(start - begin),
         std::string_view(start, static_cast<std::size_t>(stop - start)));
    if (stop == end) return;
    if (next_angle < stop) next_angle = find_byte(stop, end, '>');
    if (next_lead < stop) next_lead = find_byte(stop, end, '\xE2');
  }
}

// Whether a line may be a time line at all: its first character that is not
// a space is a digit.
bool may_be_time_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r\xC2\xA0\xE2\x80\x89\xAF");
  return first != npos && line[first] >= '0' && line[first] <= '9';
}

void restore_time_lines(std::string_view source, std::string_view translation,
                        std::vector<TextEdit>& edits) {
  std::vector<std::string_view> source_lines;
  for_each_arrow_line(source, false, [&](std::size_t, std::string_view line) {
    if (may_be_time_line(line) && is_time_line(line)) source_lines.push_back(line);
  });
  if (source_lines.empty()) return;
  struct Span {
    std::size_t start;
    std::size_t end;
  };
  std::vector<Span> translated_lines;
  translated_lines.reserve(source_lines.size());
  for_each_arrow_line(translation, true, [&](std::size_t start, std::string_view line) {
    // A line that is the source's next time line is one (every time line
    // looks like one), without reading it again.
    const std::size_t next = translated_lines.size();
    const bool as_in_source = next < source_lines.size() && line == source_lines[next];
    if (as_in_source || (may_be_time_line(line) && looks_like_time_line(line))) {
      translated_lines.push_back({start, start + line.size()});
    }
  });
  if (translated_lines.size() != source_lines.size()) return;
  for (std::size_t i = 0; i < source_lines.size(); ++i) {
    const Span span = translated_lines[i];
    if (translation.substr(span.start, span.end - span.start) != source_lines[i]) {
      edits.push_back({span.start, span.end, source_lines[i]});
    }
  }
}

}  // namespace

void restore_source_forms(std::string_view source, std::string& translation) {
  std::vector<TextEdit> edits;
  restore_time_lines(source, translation, edits);
  const std::size_t time_line_edits = edits.size();
  if (source.find('<') != npos) SourceTags(source).find_spaced_out(translation, edits);
  // Each list is in order and a time line holds no '<': merge them.
  std::inplace_merge(edits.begin(), edits.begin() + static_cast<std::ptrdiff_t>(time_line_edits),
                     edits.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
  apply_edits(translation, edits);
}

}  // namespace tradutor
