// Replacing every occurrence of a text, left to right, without overlap.
#pragma once

#include <string>
#include <string_view>

namespace tradutor {

// `text` with every occurrence of `from` (not empty) replaced by `to`.
inline std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos)).append(to);
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace tradutor
