// Fuzz target for the punctuation repair. For any text: it keeps the number
// of lines; a line without "->" comes out as it went in; a line with "->"
// comes out as the three replacements, in their order, would make it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "translation/repair.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t line_feed = text.find('\n');
    lines.push_back(text.substr(0, line_feed));
    if (line_feed == std::string_view::npos) return lines;
    text.remove_prefix(line_feed + 1);
  }
}

// Every occurrence of `from`, left to right, without overlap; written apart
// from the program's own helper, to check it.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string repaired = tradutor::reparar_puntuacion(text);
  const auto before = lines_of(text);
  const auto after = lines_of(repaired);
  FUZZ_CHECK(before.size() == after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].find("->") == std::string_view::npos) {
      FUZZ_CHECK(after[i] == before[i]);
    } else {
      const std::string step1 = replaced(std::string(before[i]), "->", "-->");
      const std::string step2 = replaced(step1, ": ", ":");
      FUZZ_CHECK(after[i] == replaced(step2, "--->", "-->"));
    }
  }
  return 0;
}
