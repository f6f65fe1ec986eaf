// The repair of the time-line punctuation that machine translation disturbs
// ("00:00:01,000 -> 00: 00: 04,000" back to "00:00:01,000 --> 00:00:04,000").
#pragma once

#include <string>
#include <string_view>

namespace tradutor {

// Applies, to each line that contains "->" (every time line, intact or
// shortened), in this order: "->" to "-->", ": " to ":", "--->" to "-->".
// Other lines are kept as they are. One pass over the text.
std::string reparar_puntuacion(std::string_view texto);

}  // namespace tradutor
