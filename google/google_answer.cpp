/*
 * Parses an answer body as strict JSON and pulls the translated text out of one of two array
 * shapes, picked by the caller's AnswerShape. read_translation parses, hands off through
 * read_shape to read_segments or read_single_text, then drops any result that
 * split_white_space_edges leaves with no inner text. is_block_page is separate: it looks at raw
 * bytes for the service's HTML block page.
 */
#include "google/google_answer.h"

#include <array>
#include <nlohmann/json.hpp>

#include "google/white_space_edges.h"

namespace tradutor {
namespace {

using nlohmann::json;

// Element 0 must be an array, and each segment a non-empty array whose element 0 is a string or
// null; any other segment fails the whole answer. For example [[["a",null],[null,"x"],["b"]]]
// gives "ab", while [null,null,"en"] fails here because element 0 is null.
std::optional<std::string> read_segments(const json& answer) {
  if (!answer.is_array() || answer.empty()) return std::nullopt;
  const json& segments = answer[0];
  if (!segments.is_array()) return std::nullopt;
  std::string translation;
  for (const json& segment : segments) {
    if (!segment.is_array() || segment.empty()) return std::nullopt;
    const json& text = segment[0];
    if (text.is_null()) continue;
    if (!text.is_string()) return std::nullopt;
    translation += text.get_ref<const std::string&>();
  }
  return translation;
}

// Exactly one entry, either a bare string or a pair of strings whose first is the text, so [["Olá
// mundo"]] fails.
std::optional<std::string> read_single_text(const json& answer) {
  if (!answer.is_array() || answer.size() != 1) return std::nullopt;
  const json& entry = answer[0];
  if (entry.is_string()) return entry.get<std::string>();
  if (entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_string()) {
    return entry[0].get<std::string>();
  }
  return std::nullopt;
}

std::optional<std::string> read_shape(const json& answer, AnswerShape shape) {
  switch (shape) {
    case AnswerShape::kSegments:
      return read_segments(answer);
    case AnswerShape::kSingleText:
      return read_single_text(answer);
  }
  // Reached only for a value outside the listed enumerators; with no default, a new enumerator can
  // be flagged by compiler warnings.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> read_translation(std::string_view body, AnswerShape shape) {
  // Strict parsing: invalid UTF-8, trailing bytes or a cut-off end all fail.
  const json answer = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (answer.is_discarded()) return std::nullopt;
  std::optional<std::string> translation = read_shape(answer, shape);
  // An empty segment list or all-null segments passes read_shape as "", so this is where such
  // answers are refused.
  if (translation && split_white_space_edges(*translation).inner.empty()) return std::nullopt;
  return translation;
}

bool is_block_page(std::string_view body) {
  const auto start = body.find_first_not_of(" \t\r\n");
  // JSON starts with '[', so a translation containing the markers is never taken for a block page;
  // an empty or blank body is not one either.
  if (start == std::string_view::npos || body[start] != '<') return false;
  constexpr std::array<std::string_view, 3> kMarks = {"Sorry...", "unusual traffic", "/sorry/"};
  for (const std::string_view mark : kMarks) {
    if (body.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace tradutor
