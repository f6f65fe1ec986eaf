#include "translation/source_forms.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "translation/format_tags.h"
#include "translation/text_edits.h"
#include "translation/time_lines.h"

namespace tradutor {
namespace {

// Calls `each(start, line)`, in order, for every line of `text` (without its
// line feed), `start` being where it begins in `text`.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  std::size_t start = 0;
  while (true) {
    const std::size_t line_feed = text.find('\n', start);
    each(start, text.substr(start, line_feed - start));
    if (line_feed == std::string_view::npos) return;
    start = line_feed + 1;
  }
}

void restore_time_lines(std::string_view source, std::string_view translation,
                        std::vector<TextEdit>& edits) {
  std::vector<std::string_view> source_lines;
  for_each_line(source, [&](std::size_t, std::string_view line) {
    if (is_time_line(line)) source_lines.push_back(line);
  });
  if (source_lines.empty()) return;
  struct Line {
    std::size_t start;
    std::string_view text;
  };
  std::vector<Line> translated_lines;
  for_each_line(translation, [&](std::size_t start, std::string_view line) {
    if (looks_like_time_line(line)) translated_lines.push_back({start, line});
  });
  if (translated_lines.size() != source_lines.size()) return;
  for (std::size_t i = 0; i < source_lines.size(); ++i) {
    const Line& line = translated_lines[i];
    if (line.text != source_lines[i]) {
      edits.push_back({line.start, line.start + line.text.size(), source_lines[i]});
    }
  }
}

}  // namespace

void restore_source_forms(std::string_view source, std::string& translation) {
  std::vector<TextEdit> edits;
  restore_time_lines(source, translation, edits);
  const std::size_t time_line_edits = edits.size();
  SourceTags(source).find_spaced_out(translation, edits);
  // Each list is in order and a time line holds no '<': merge them.
  std::inplace_merge(edits.begin(), edits.begin() + static_cast<std::ptrdiff_t>(time_line_edits),
                     edits.end(),
                     [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
  apply_edits(translation, edits);
}

}  // namespace tradutor
