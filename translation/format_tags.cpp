#include "translation/format_tags.h"

#include <algorithm>
#include <cstddef>

#include "translation/characters.h"

namespace tradutor {
namespace {

constexpr auto npos = std::string_view::npos;

// No tag is longer; a longer run is not looked at.
constexpr std::size_t kLongestTag = 256;

// The run from the '<' at `start` to the next '>' on its line, or empty when
// another '<' or a line feed comes first or the run is too long.
std::string_view run_at(std::string_view text, std::size_t start) {
  const std::string_view window = text.substr(start, kLongestTag);
  for (std::size_t i = 1; i < window.size(); ++i) {
    if (window[i] == '>') return window.substr(0, i + 1);
    if (window[i] == '<' || window[i] == '\n') return {};
  }
  return {};
}

bool has_blank(std::string_view text) { return std::any_of(text.begin(), text.end(), is_blank); }

// Whether `a` and `b` are equal once spaces and tabs are taken out of both;
// letter case counts only when `match_case`.
bool equal_without_blanks(std::string_view a, std::string_view b, bool match_case) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (true) {
    while (i < a.size() && is_blank(a[i])) ++i;
    while (j < b.size() && is_blank(b[j])) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (match_case ? a[i] != b[j] : to_lower_ascii(a[i]) != to_lower_ascii(b[j])) return false;
    ++i;
    ++j;
  }
}

}  // namespace

bool is_format_tag(std::string_view text) {
  if (text.size() < 3 || text.front() != '<' || text.back() != '>') return false;
  std::string_view inside = text.substr(1, text.size() - 2);
  const bool closing = !inside.empty() && inside.front() == '/';
  if (closing) inside.remove_prefix(1);
  if (inside.size() == 1) {
    const char name = to_lower_ascii(inside[0]);
    return name == 'i' || name == 'b' || name == 'u';
  }
  if (!starts_with_lower_ascii(inside, "font")) return false;
  inside.remove_prefix(4);
  if (inside.empty()) return true;
  return !closing && is_blank(inside.front());  // "<font color=...>"
}

SourceTags::SourceTags(std::string_view source) {
  for (std::size_t at = source.find('<'); at != npos; at = source.find('<', at + 1)) {
    const std::string_view run = run_at(source, at);
    if (run.empty()) continue;
    if (is_format_tag(run) && std::find(tags_.begin(), tags_.end(), run) == tags_.end()) {
      tags_.push_back(run);
    }
    if (has_blank(run) && std::find(spaced_.begin(), spaced_.end(), run) == spaced_.end()) {
      spaced_.push_back(run);
    }
  }
}

void SourceTags::find_spaced_out(std::string_view translation, std::vector<TextEdit>& edits) const {
  if (tags_.empty()) return;
  for (std::size_t at = translation.find('<'); at != npos; at = translation.find('<', at + 1)) {
    const std::string_view run = run_at(translation, at);
    if (run.empty() || !has_blank(run)) continue;
    if (std::find(spaced_.begin(), spaced_.end(), run) != spaced_.end()) continue;
    std::string_view spelling;
    for (const bool match_case : {true, false}) {
      const auto found = std::find_if(tags_.begin(), tags_.end(), [&](std::string_view tag) {
        return equal_without_blanks(run, tag, match_case);
      });
      if (found != tags_.end()) {
        spelling = *found;
        break;
      }
    }
    if (spelling.empty()) continue;
    edits.push_back({at, at + run.size(), spelling});
    at += run.size() - 1;
  }
}

}  // namespace tradutor
