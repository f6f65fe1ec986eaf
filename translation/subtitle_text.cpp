#include "translation/subtitle_text.h"

#include <utf8.h>

#include <algorithm>

#include "translation/failure.h"

namespace tradutor {

std::string read_utf8_text(std::string bytes) {
  if (!utf8::is_valid(bytes.begin(), bytes.end())) {
    throw Failure("o arquivo não está codificado em UTF-8");
  }
  // Each CR becomes a line feed and swallows a line feed right after it. The
  // text only shrinks, so it is rewritten in place.
  std::size_t out = 0;
  for (std::size_t in = 0; in < bytes.size(); ++in) {
    if (bytes[in] != '\r') {
      bytes[out++] = bytes[in];
      continue;
    }
    bytes[out++] = '\n';
    if (in + 1 < bytes.size() && bytes[in + 1] == '\n') ++in;
  }
  bytes.resize(out);
  return bytes;
}

std::string with_line_ends(std::string text, std::string_view line_end) {
  if (line_end == "\n") return text;
  const auto line_feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::string out;
  out.reserve(text.size() + line_feeds * (line_end.size() - 1));
  for (const char c : text) {
    if (c == '\n') {
      out.append(line_end);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace tradutor
