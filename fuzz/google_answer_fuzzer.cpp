// Fuzz target for the reading of the service's answers. Two checks, chosen
// by the input's first byte:
//  - any bytes as a body: reading never fails badly, and whatever it takes
//    for a translation is valid UTF-8 that is not white space only, from a
//    body that is a JSON array (so never an HTML page, and never a block
//    page);
//  - the rest of the input as a translation (bytes that are not UTF-8
//    replaced), put into every answer shape the service sends, cut into
//    segments where the input says, with null segments between, written
//    plainly or with every non-ASCII character escaped: reading gives back
//    exactly that translation, or nothing when it is empty or white space
//    only.
#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "google/google_answer.h"
#include "google/white_space_edges.h"

namespace {

using nlohmann::json;
using tradutor::AnswerShape;
using tradutor::read_translation;

void check_any_body(std::string_view body) {
  const bool blocked = tradutor::is_block_page(body);
  for (const AnswerShape shape : {AnswerShape::kSegments, AnswerShape::kSingleText}) {
    const std::optional<std::string> translation = read_translation(body, shape);
    if (!translation) continue;
    FUZZ_CHECK(utf8::is_valid(translation->begin(), translation->end()));
    FUZZ_CHECK(!tradutor::split_white_space_edges(*translation).inner.empty());
    FUZZ_CHECK(!blocked);
    const auto first = body.find_first_not_of(" \t\r\n");
    FUZZ_CHECK(first != std::string_view::npos && body[first] == '[');
    FUZZ_CHECK(json::accept(body));
  }
}

// `text` cut after each line feed, as the service does, and after each of
// the code points the `cuts` bytes pick; a null segment after every cut.
json segments_of(const std::string& text, std::string_view cuts) {
  json segments = json::array();
  std::string segment;
  std::size_t index = 0;
  for (auto it = text.begin(); it != text.end();) {
    const auto start = it;
    utf8::next(it, text.end());
    segment.append(start, it);
    const bool cut_here =
        segment.back() == '\n' ||
        (!cuts.empty() && static_cast<unsigned char>(cuts[index++ % cuts.size()]) < 32);
    if (cut_here) {
      segments.push_back(json::array({segment, "source", nullptr, nullptr, 10}));
      segments.push_back(json::array({nullptr, nullptr, "romanizado"}));
      segment.clear();
    }
  }
  if (!segment.empty()) segments.push_back(json::array({segment, "source", nullptr, nullptr, 10}));
  return segments;
}

void check_round_trip(std::string_view bytes) {
  std::string text;
  utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(text));
  const json segmented = json::array({segments_of(text, bytes), nullptr, "en"});
  const json single_detected = json::array({json::array({text, "en"})});
  const json single_given = json::array({text});
  std::optional<std::string> expected;
  if (!tradutor::split_white_space_edges(text).inner.empty()) expected = text;
  for (const bool escaped : {false, true}) {
    // dump(indent, indent_char, ensure_ascii): \uXXXX escapes, surrogate pairs included.
    const auto written = [escaped](const json& answer) { return answer.dump(-1, ' ', escaped); };
    FUZZ_CHECK(read_translation(written(segmented), AnswerShape::kSegments) == expected);
    FUZZ_CHECK(read_translation(written(single_detected), AnswerShape::kSingleText) == expected);
    FUZZ_CHECK(read_translation(written(single_given), AnswerShape::kSingleText) == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    check_any_body(rest);
  } else {
    check_round_trip(rest);
  }
  return 0;
}
