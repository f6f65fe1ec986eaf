// Fuzz target for the block cutter. For any text and any window: every block
// is valid UTF-8 of at most the window's code points; every separator is only
// line feeds or only spaces and tabs, and takes the whole run it cuts at;
// blocks and separators rebuild the text exactly; a text that fits is one
// block.
//
// Input: the first byte picks the window (0 stands for the real 5000; others
// give small windows, which reach every rule with short inputs); the rest,
// with any byte that is not UTF-8 replaced, is the text.
#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "translation/text_blocks.h"

namespace {

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(utf8::distance(text.begin(), text.end()));
}

bool only(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t window = data[0] == 0 ? tradutor::kBlockSize : data[0] % 64u + 1u;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text;
  utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(text));

  const auto bloques = tradutor::cut_into_blocks(text, window);
  FUZZ_CHECK(!bloques.empty());
  if (code_points(text) <= window) {
    FUZZ_CHECK(bloques.size() == 1);
    FUZZ_CHECK(bloques[0].separator.empty());
  }
  std::string rebuilt;
  for (std::size_t i = 0; i < bloques.size(); ++i) {
    const std::string_view block = bloques[i].text;
    const std::string_view separator = bloques[i].separator;
    const bool last = i + 1 == bloques.size();
    FUZZ_CHECK(utf8::is_valid(block.begin(), block.end()));
    FUZZ_CHECK(code_points(block) <= window);
    if (bloques.size() > 1) FUZZ_CHECK(!block.empty());
    FUZZ_CHECK(only(separator, "\n") || only(separator, " \t"));
    if (!separator.empty()) {
      // The separator is the whole run of its kind around the cut.
      const std::string_view kind = separator[0] == '\n' ? "\n" : " \t";
      FUZZ_CHECK(kind.find(block.back()) == std::string_view::npos);
      if (!last && !bloques[i + 1].text.empty()) {
        FUZZ_CHECK(kind.find(bloques[i + 1].text.front()) == std::string_view::npos);
      }
    } else if (!last) {
      // A cut with no break takes the whole window.
      FUZZ_CHECK(code_points(block) == window);
    }
    rebuilt.append(block).append(separator);
  }
  FUZZ_CHECK(rebuilt == text);
  return 0;
}
