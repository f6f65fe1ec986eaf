// The repair of the time-line punctuation that machine translation disturbs
// ("00:00:01,000 -> 00: 00: 04,000" back to "00:00:01,000 --> 00:00:04,000").
#pragma once

#include <string>
#include <string_view>

namespace tradutor {

// `texto` with each line that contains "->" (every time line, intact or
// shortened) given these three replacements, in this order: "->" to "-->",
// ": " to ":", "--->" to "-->". Other lines are kept as they are.
std::string repair_punctuation(std::string_view texto);

}  // namespace tradutor
