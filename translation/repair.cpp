#include "translation/repair.h"

#include "translation/replace_all.h"

namespace tradutor {
namespace {

void append_repaired_line(std::string& out, std::string_view line) {
  std::string step1;
  append_replaced(step1, line, "->", "-->");
  std::string step2;
  append_replaced(step2, step1, ": ", ":");
  append_replaced(out, step2, "--->", "-->");
}

}  // namespace

std::string reparar_puntuacion(std::string_view texto) {
  std::string out;
  out.reserve(texto.size() + texto.size() / 32);
  std::size_t pos = 0;
  while (pos < texto.size()) {
    const std::size_t line_feed = texto.find('\n', pos);
    const std::size_t line_end = line_feed == std::string_view::npos ? texto.size() : line_feed;
    const std::string_view line = texto.substr(pos, line_end - pos);
    if (line.find("->") == std::string_view::npos) {
      out.append(line);
    } else {
      append_repaired_line(out, line);
    }
    if (line_feed == std::string_view::npos) break;
    out.push_back('\n');
    pos = line_feed + 1;
  }
  return out;
}

}  // namespace tradutor
