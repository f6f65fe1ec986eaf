// Reading the bodies the Google Translate web service answers with.
//
// Only the exact JSON shapes below are a translation, and only when they hold
// some text. Anything else (an HTML page, an error, malformed or truncated
// JSON, JSON of another shape, an answer of the right shape with no text) is
// not, and must never end up in a subtitle as if it were.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tradutor {

enum class AnswerShape {
  // translate_a/single with dt=t: a JSON array whose element 0 is the list of
  // segments (null when the service found nothing to translate); each segment
  // is an array whose element 0 is a string of translated text, or null.
  // Element 2 is the detected source language.
  kSegments,
  // translate_a/t for one text: [["<translation>","<detected language>"]],
  // or ["<translation>"] when the source language was given.
  kSingleText,
};

// The translation in `body`: the segments' strings concatenated, nulls
// skipped, for kSegments; the one string for kSingleText. Nothing when `body`
// is not an answer of that shape, or when that translation is empty or white
// space only: the client never asks for a text without any, so such an answer
// ([null,null,"en"], every segment null, [["","en"]]) would lose the text.
std::optional<std::string> read_translation(std::string_view body, AnswerShape shape);

// Whether `body` is the HTML page the service shows to traffic it has blocked
// ("Sorry...", "Our systems have detected unusual traffic", a link to its
// /sorry/ page).
bool is_block_page(std::string_view body);

}  // namespace tradutor
