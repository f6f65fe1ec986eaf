/*
 * Builds the bodies the fake translation service answers with: JSON shaped like the service's
 * translate_a answers, built with nlohmann::json, and fixed HTML pages for blocks, redirects and
 * errors. The segment builders split their text with lines_of and hand the rows to single_answer,
 * which places them as element 0 of a fixed outer array with "en" as element 2. The malformed body
 * is assembled by string concatenation rather than through json, so that it fails to parse.
 */
#include "testing/service/fake_answers.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "testing/text_helpers.h"

namespace tradutor::test {
namespace {

using nlohmann::json;

// The whole translate_a/single answer around `segments`.
std::string single_answer(json segments) {
  // Element 0 is `segments` (possibly null) and element 2 the detected language; the other
  // elements are fixed and never vary with the input.
  const json answer = {
      std::move(segments),           nullptr, "en", nullptr, nullptr, nullptr, 1, json::array(),
      {{"en"}, nullptr, {1}, {"en"}}};
  return answer.dump();
}

}  // namespace

std::string segments_answer(std::string_view original, std::string_view translation,
                            bool transliteration) {
  // Stays null when `original` is empty, so element 0 of the answer is null rather than an empty
  // array.
  json segments = nullptr;
  if (!original.empty()) {
    const auto originals = lines_of(original);
    const auto translations = lines_of(translation);
    segments = json::array();
    // Rows follow the translation's lines; a translation line with no original at the same index
    // gets an empty source, e.g. two translation lines and one original line give a second row
    // whose source is "".
    for (std::size_t i = 0; i < translations.size(); ++i) {
      const std::string_view source = i < originals.size() ? originals[i] : std::string_view();
      segments.push_back({translations[i], source, nullptr, nullptr, 10});
    }
    // Appended after every segment, so it is always the last row of element 0.
    if (transliteration) segments.push_back({nullptr, nullptr, "Privet mir"});
  }
  return single_answer(std::move(segments));
}

std::string null_segments_answer(std::string_view original) {
  json segments = json::array();
  // One row per line of `original`, each with a null translation and the line as its source.
  for (const std::string_view line : lines_of(original)) {
    segments.push_back({nullptr, line, nullptr, nullptr, 10});
  }
  return single_answer(std::move(segments));
}

std::string single_text_answer(std::string_view translation, bool source_detected) {
  // With a detected source the entry is the pair [translation, "en"], so the body is [["t","en"]];
  // otherwise the entry is the bare string and the body is ["t"].
  const json entry = source_detected ? json{translation, "en"} : json(translation);
  return json::array({entry}).dump();
}

std::string sorry_page() {
  return "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
         "<title>Sorry...</title></head><body><div><h1>We're sorry...</h1>"
         "<p>... but your computer or network may be sending automated queries. To protect our "
         "users, we can't process your request right now.</p></div>"
         "<div>Our systems have detected unusual traffic from your computer network.</div>"
         "</body></html>";
}

std::string moved_page(std::string_view location) {
  std::string page =
      "<HTML><HEAD><meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">\n"
      "<TITLE>302 Moved</TITLE></HEAD><BODY>\n<H1>302 Moved</H1>\nThe document has moved\n"
      "<A HREF=\"";
  // The location is appended as given, into the link's href.
  page.append(location).append("\">here</A>.\r\n</BODY></HTML>\r\n");
  return page;
}

std::string error_page(int status) {
  const std::string code = std::to_string(status);
  return "<!DOCTYPE html><html lang=en><meta charset=utf-8><title>Error " + code +
         " (Server Error)!!1</title><p><b>" + code +
         ".</b> <ins>That's an error.</ins><p>The server encountered an error and could not "
         "complete your request.<p>Please try again later. <ins>That's all we know.</ins>";
}

std::string html_page() {
  return "<!DOCTYPE html><html><head><title>Google Tradutor</title></head>"
         "<body><p>Carregando...</p></body></html>";
}

std::string other_shape_answer(std::string_view translation) {
  const json answer = {{"sentences", {{{"trans", translation}, {"orig", "?"}}}}, {"src", "en"}};
  return answer.dump();
}

// dump() writes the translation as a quoted, escaped JSON string, so the missing comma after it is
// the only thing that keeps the body from parsing.
std::string malformed_answer(std::string_view translation) {
  // A missing comma between the segment's strings.
  return "[[[" + json(translation).dump() + " \"?\",null,null,10]],null,\"en\"]";
}

}  // namespace tradutor::test
