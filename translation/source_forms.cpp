#include "translation/source_forms.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "translation/format_tags.h"
#include "translation/text_edits.h"
#include "translation/time_lines.h"

namespace tradutor {
namespace {

constexpr auto npos = std::string_view::npos;

// Calls `each(start, line)` for every line of `text`, without its line feed.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  std::size_t start = 0;
  while (true) {
    const std::size_t line_feed = text.find('\n', start);
    const std::size_t end = line_feed == npos ? text.size() : line_feed;
    each(start, text.substr(start, end - start));
    if (line_feed == npos) return;
    start = line_feed + 1;
  }
}

// Whether a line may be a time line at all: its first character that is not
// a space is a digit. Most lines fail this at their first byte.
bool may_be_time_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r\xC2\xA0\xE2\x80\x89\xAF");
  return first != npos && line[first] >= '0' && line[first] <= '9';
}

void restore_time_lines(std::string_view source, std::string_view translation,
                        std::vector<TextEdit>& edits) {
  std::vector<std::string_view> source_lines;
  for_each_line(source, [&](std::size_t, std::string_view line) {
    if (may_be_time_line(line) && is_time_line(line)) source_lines.push_back(line);
  });
  if (source_lines.empty()) return;
  struct Span {
    std::size_t start;
    std::size_t end;
  };
  std::vector<Span> translated_lines;
  translated_lines.reserve(source_lines.size());
  for_each_line(translation, [&](std::size_t start, std::string_view line) {
    if (may_be_time_line(line) && looks_like_time_line(line)) {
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
