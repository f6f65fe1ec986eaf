// The bodies the fake translation service answers with, modelled on what the
// real Google Translate web service sends.
#pragma once

#include <string>
#include <string_view>

namespace tradutor::test {

// translate_a/single with dt=t: element 0 the segments, split after each line
// feed (a segment carries its "\n"), each [translation, original, null, null,
// 10]; element 2 the detected language. For an empty `original`, element 0 is
// null. `original` and `translation` hold the same number of line feeds.
// With `transliteration`, a last row [null, null, "<romanised>"] follows the
// segments, as the service adds one for some source languages.
std::string segments_answer(std::string_view original, std::string_view translation,
                            bool transliteration = false);

// translate_a/single's answer to `original` with every segment's text null:
// [[[null,"<line>",null,null,10],...],null,"en",...].
std::string null_segments_answer(std::string_view original);

// translate_a/t for one text: [["<translation>","en"]] when the source
// language was detected, ["<translation>"] when it was given.
std::string single_text_answer(std::string_view translation, bool source_detected);

// The block page, as sent with status 429 or 403 ("Sorry...", "Our systems
// have detected unusual traffic from your computer network").
std::string sorry_page();
// The short page of a 302 to `location`.
std::string moved_page(std::string_view location);
// Google's error page for `status` ("Error 500 (Server Error)!!1").
std::string error_page(int status);
// An ordinary HTML page, not a block page.
std::string html_page();
// Valid JSON in the service's other shape (the one of dj=1).
std::string other_shape_answer(std::string_view translation);
// A body that is not JSON at all, though it starts like an answer.
std::string malformed_answer(std::string_view translation);

}  // namespace tradutor::test
