#include "translation/repair.h"

#include "translation/replace_all.h"

namespace tradutor {
namespace {

constexpr auto npos = std::string_view::npos;

// Where the next "->" at or after `from` starts, or npos. Looks for the '>',
// which is rare in a subtitle, where '-' is common.
std::size_t find_arrow(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('>', from + 1); at != npos; at = text.find('>', at + 1)) {
    if (text[at - 1] == '-') return at - 1;
  }
  return npos;
}

// Whether the three replacements leave `line` as it is: true when it has no
// ": " and each of its "->" is the end of an arrow of two dashes or more (as
// in an intact time line). The first replacement then lengthens each such
// arrow by a dash, the second finds nothing, and the third takes exactly
// that dash off again.
bool repair_keeps(std::string_view line) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i - 1] == ':' && line[i] == ' ') return false;
    if (line[i - 1] == '-' && line[i] == '>' && (i < 2 || line[i - 2] != '-')) return false;
  }
  return true;
}

}  // namespace

PunctuationRepair::PunctuationRepair(std::size_t expected_size) { out_.reserve(expected_size); }

void PunctuationRepair::append(std::string_view piece) {
  const std::size_t last_line_feed = piece.rfind('\n');
  if (last_line_feed == std::string_view::npos) {
    pending_.append(piece);
    return;
  }
  std::string_view complete = piece.substr(0, last_line_feed + 1);
  if (!pending_.empty()) {
    const std::size_t first_line_end = complete.find('\n') + 1;
    pending_.append(complete.substr(0, first_line_end));
    append_lines(pending_);
    complete.remove_prefix(first_line_end);
  }
  append_lines(complete);
  pending_.assign(piece.substr(last_line_feed + 1));
}

std::string PunctuationRepair::finish() && {
  append_lines(pending_);
  pending_.clear();
  return std::move(out_);
}

void PunctuationRepair::append_lines(std::string_view lines) {
  // Only the lines with "->" change: everything between them is copied at once.
  std::size_t copied = 0;
  for (std::size_t hit = find_arrow(lines, 0); hit != npos;) {
    const std::size_t line_feed_before = lines.rfind('\n', hit);
    const std::size_t start = line_feed_before == npos ? 0 : line_feed_before + 1;
    std::size_t end = lines.find('\n', hit);
    if (end == npos) end = lines.size();
    const std::string_view line = lines.substr(start, end - start);
    if (!repair_keeps(line)) {  // else it is copied with what follows
      out_.append(lines.substr(copied, start - copied));
      append_repaired_line(line);
      copied = end;
    }
    hit = find_arrow(lines, end);
  }
  out_.append(lines.substr(copied));
}

void PunctuationRepair::append_repaired_line(std::string_view line) {
  step1_.clear();
  append_replaced(step1_, line, "->", "-->");
  step2_.clear();
  append_replaced(step2_, step1_, ": ", ":");
  append_replaced(out_, step2_, "--->", "-->");
}

std::string repair_punctuation(std::string_view texto) {
  PunctuationRepair repair(texto.size() + texto.size() / 32);
  repair.append(texto);
  return std::move(repair).finish();
}

}  // namespace tradutor
