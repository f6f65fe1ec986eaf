/*
 * Fakes a translation into Portuguese by looking up each run of ASCII letters, lower-cased, in a
 * fixed English word list, and copies every other byte unchanged. A found word keeps an upper-case
 * first letter. A separate pass rewrites only lines holding "-->", imitating the real service's
 * damage to time lines. fake_output chains fake_translate with as_written.
 */
#include "testing/service/fake_translation.h"

#include <map>

#include "testing/text_helpers.h"
#include "translation/characters.h"
#include "translation/replace_all.h"

namespace tradutor::test {
namespace {

// Only ASCII letters count here, so each byte of a multi-byte UTF-8 character ends a run and is
// copied as is. "café" therefore yields the run "caf".
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Every Portuguese word begins with an ASCII letter, so that an upper-case
// first letter can be kept without case tables.
const std::map<std::string, std::string, std::less<>>& word_list() {
  static const std::map<std::string, std::string, std::less<>> words = {
      {"and", "e"},       {"big", "grande"},    {"cat", "gato"},    {"city", "cidade"},
      {"coffee", "café"}, {"dog", "cão"},       {"dream", "sonho"}, {"friend", "amigo"},
      {"good", "bom"},    {"heart", "coração"}, {"hello", "olá"},   {"here", "aqui"},
      {"house", "casa"},  {"is", "está"},       {"life", "vida"},   {"love", "amor"},
      {"morning", "dia"}, {"my", "meu"},        {"night", "noite"}, {"no", "não"},
      {"now", "agora"},   {"song", "canção"},   {"street", "rua"},  {"thank", "obrigado"},
      {"the", "o"},       {"time", "tempo"},    {"today", "hoje"},  {"where", "onde"},
      {"world", "mundo"}, {"yes", "sim"},       {"you", "você"},
  };
  return words;
}

void append_word(std::string& out, std::string_view word) {
  // Looking up the lower-cased word makes "FRIEND", "Friend" and "friend" all find the same entry.
  const auto found = word_list().find(lower_ascii(word));
  if (found == word_list().end()) {
    out.append(word);
    return;
  }
  const std::size_t start = out.size();
  out.append(found->second);
  // Only the first byte is raised to upper case. Every value starts with an ASCII letter, so that
  // byte is a whole character. A run is never empty, so word[0] exists.
  if (is_upper(word[0])) out[start] = to_upper(out[start]);
}

}  // namespace

std::string fake_translate(std::string_view text, std::string_view lang) {
  // For any language other than "pt", the text is returned unchanged.
  if (lang != "pt") return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_ascii_letter(text[i])) {
      // Bytes that are not letters are copied one at a time.
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_ascii_letter(text[end])) ++end;
    append_word(out, text.substr(i, end - i));
    i = end;
  }
  return out;
}

std::string damage_time_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  // Nothing is added between the pieces, yet the test expects every "\n" kept, so each piece
  // carries its own line end.
  for (const std::string_view line : lines_of(text)) {
    if (line.find("-->") == std::string_view::npos) {
      out.append(line);
    } else {
      // Worked example: "00:00:01,000 --> 00:00:04,000" first becomes "00: 00: 01,000 --> 00: 00:
      // 04,000", then the arrow gives "-> 00: 00: 04,000".
      out.append(replace_all(replace_all(line, ":", ": "), "-->", "->"));
    }
  }
  return out;
}

std::string fake_output(std::string_view source) {
  return as_written(fake_translate(source, "pt"));
}

}  // namespace tradutor::test
