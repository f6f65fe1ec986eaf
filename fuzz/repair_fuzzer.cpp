// Fuzz target for the repair of a block's translation: putting back the
// source's time lines and tags, then the punctuation repair.
//
// The input is a translated text, or a source block, a NUL byte and its
// translation. For any translated text, the punctuation repair keeps the
// number of lines; a line without "->" comes out as it went in; a line with
// "->" comes out as the three replacements, in their order, would make it.
// For any source and translation, putting back the source's forms keeps the
// number of lines; when the translation has as many lines that look like
// time lines as the source has time lines, each of them becomes the source's
// time line, else it is left; every other line is left but for spaces taken
// out of tags and their letter case; doing it twice changes nothing more;
// and a translation that is the source itself is left as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "translation/repair.h"
#include "translation/source_forms.h"
#include "translation/time_lines.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t line_feed = text.find('\n');
    lines.push_back(text.substr(0, line_feed));
    if (line_feed == std::string_view::npos) return lines;
    text.remove_prefix(line_feed + 1);
  }
}

// Every occurrence of `from`, left to right, without overlap; written apart
// from the program's own helper, to check it.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// `line` without spaces and tabs, ASCII letters in lower case.
std::string folded(std::string_view line) {
  std::string out;
  for (const char c : line) {
    if (c == ' ' || c == '\t') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

void check_punctuation_repair(std::string_view text) {
  const std::string repaired = tradutor::repair_punctuation(text);
  const auto before = lines_of(text);
  const auto after = lines_of(repaired);
  FUZZ_CHECK(before.size() == after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].find("->") == std::string_view::npos) {
      FUZZ_CHECK(after[i] == before[i]);
    } else {
      const std::string step1 = replaced(std::string(before[i]), "->", "-->");
      const std::string step2 = replaced(step1, ": ", ":");
      FUZZ_CHECK(after[i] == replaced(step2, "--->", "-->"));
    }
  }
}

void check_source_forms(std::string_view source, std::string_view translation) {
  std::string restored(translation);
  tradutor::restore_source_forms(source, restored);

  std::vector<std::string_view> source_time_lines;
  for (const std::string_view line : lines_of(source)) {
    if (tradutor::is_time_line(line)) {
      FUZZ_CHECK(tradutor::looks_like_time_line(line));
      source_time_lines.push_back(line);
    }
  }
  const auto before = lines_of(translation);
  const auto after = lines_of(restored);
  FUZZ_CHECK(before.size() == after.size());
  std::vector<std::size_t> looking_like;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (tradutor::looks_like_time_line(before[i])) looking_like.push_back(i);
  }
  const bool counts_agree =
      !source_time_lines.empty() && looking_like.size() == source_time_lines.size();
  std::size_t next = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (next < looking_like.size() && looking_like[next] == i) {
      FUZZ_CHECK(after[i] == (counts_agree ? source_time_lines[next] : before[i]));
      ++next;
    } else if (source.find('<') == std::string_view::npos) {
      FUZZ_CHECK(after[i] == before[i]);
    } else {
      FUZZ_CHECK(folded(after[i]) == folded(before[i]));
    }
  }

  std::string again = restored;
  tradutor::restore_source_forms(source, again);
  FUZZ_CHECK(again == restored);

  std::string identity(source);
  tradutor::restore_source_forms(source, identity);
  FUZZ_CHECK(identity == source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) {
    check_punctuation_repair(text);
    check_source_forms(text, text);
  } else {
    const std::string_view translation = text.substr(nul + 1);
    check_punctuation_repair(translation);
    check_source_forms(text.substr(0, nul), translation);
  }
  return 0;
}
