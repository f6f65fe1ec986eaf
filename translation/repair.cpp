#include "translation/repair.h"

#include "translation/replace_all.h"

namespace tradutor {

std::string repair_punctuation(std::string_view texto) {
  std::string repaired;
  repaired.reserve(texto.size() + texto.size() / 32);
  std::string_view rest = texto;
  while (true) {
    const std::size_t line_feed = rest.find('\n');
    const std::string_view line = rest.substr(0, line_feed);
    if (line.find("->") == std::string_view::npos) {
      repaired.append(line);
    } else {
      repaired.append(
          replace_all(replace_all(replace_all(line, "->", "-->"), ": ", ":"), "--->", "-->"));
    }
    if (line_feed == std::string_view::npos) return repaired;
    repaired.push_back('\n');
    rest.remove_prefix(line_feed + 1);
  }
}

}  // namespace tradutor
