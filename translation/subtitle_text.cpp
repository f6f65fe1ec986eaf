#include "translation/subtitle_text.h"

#include <utf8.h>

#include <algorithm>

#include "translation/failure.h"

namespace tradutor {

std::string leer_texto_utf8(std::string bytes) {
  if (!utf8::is_valid(bytes.begin(), bytes.end())) {
    throw Failure("o arquivo não está codificado em UTF-8");
  }
  const auto first_cr = std::find(bytes.begin(), bytes.end(), '\r');
  if (first_cr == bytes.end()) return bytes;
  auto out = first_cr;
  for (auto in = first_cr; in != bytes.end(); ++in) {
    if (*in == '\r') {
      *out++ = '\n';
      if (in + 1 != bytes.end() && in[1] == '\n') ++in;
    } else {
      *out++ = *in;
    }
  }
  bytes.erase(out, bytes.end());
  return bytes;
}

std::string con_fines_de_linea(std::string text, std::string_view fin_de_linea) {
  if (fin_de_linea == "\n") return text;
  const auto line_feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::string out;
  out.reserve(text.size() + line_feeds * (fin_de_linea.size() - 1));
  for (const char c : text) {
    if (c == '\n') {
      out.append(fin_de_linea);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace tradutor
