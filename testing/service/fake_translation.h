// The fake translation service's "translation": deterministic, visible and
// close enough to the real service's habits to test a client and the core.
#pragma once

#include <string>
#include <string_view>

namespace tradutor::test {

// Into Portuguese ("pt"), word by word: each run of ASCII letters that is in a
// small English word list ("hello" -> "olá", "my" -> "meu", "friend" ->
// "amigo", ...; see the .cpp) is replaced, an upper-case first letter kept;
// everything else passes unchanged. Into any other language, `text` itself.
std::string fake_translate(std::string_view text, std::string_view lang);

// What the program writes for the subtitle `source` translated into
// Portuguese by the fake service: its translation, time lines as the source
// wrote them, each line feed as the system's line end.
std::string fake_output(std::string_view source);

// What the real service does to SubRip time lines: on each line holding
// "-->", the arrow becomes "->" and every ":" gets a space after it, so that
// "00:00:01,000 --> 00:00:04,000" comes back as
// "00: 00: 01,000 -> 00: 00: 04,000".
std::string damage_time_lines(std::string_view text);

}  // namespace tradutor::test
