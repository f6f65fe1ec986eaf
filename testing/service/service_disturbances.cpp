#include "testing/service/service_disturbances.h"

#include <cstddef>
#include <string>

namespace tradutor::test {
namespace {

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos)).append(to);
  }
  out.append(text.substr(pos));
  return out;
}

std::string disturbed_time_line(std::string_view line, int turn) {
  switch (turn % 7) {
    case 0:
      return replaced(line, ",", ", ");
    case 1:
      return replaced(line, "-->", "- >");
    case 2:
      return replaced(line, "-->", "\u2192");
    case 3:
      return replaced(replaced(line, ":", " : "), "-->", "->");
    case 4:
      return replaced(line, ",", ".");
    case 5:
      return replaced(replaced(line, ":", ": "), "-->", "->");
    default:
      return replaced(line, "-->", "\u2014>");
  }
}

std::string disturbed_tags(std::string line) {
  struct Spacing {
    const char* from;
    const char* to;
  };
  static const Spacing kSpacings[] = {
      {"<i>", "< i>"},     {"</i>", "</ i>"},       {"<I>", "< I>"},     {"</I>", "</ I>"},
      {"<b>", "<b >"},     {"</b>", "< /b>"},       {"<B>", "<B >"},     {"</B>", "< /B>"},
      {"<u>", "< u >"},    {"</u>", "</u >"},       {"<U>", "< U >"},    {"</U>", "</U >"},
      {"<font", "< font"}, {"</font>", "</ font>"}, {"<FONT", "< FONT"}, {"</FONT>", "</ FONT>"},
  };
  for (const Spacing& spacing : kSpacings) line = replaced(line, spacing.from, spacing.to);
  return line;
}

}  // namespace

std::string disturb_symbols(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  int turn = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    if (line.find("-->") != std::string_view::npos) {
      out.append(disturbed_time_line(line, turn++));
    } else {
      out.append(disturbed_tags(std::string(line)));
    }
    start = end;
  }
  return out;
}

}  // namespace tradutor::test
