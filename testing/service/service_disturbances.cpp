#include "testing/service/service_disturbances.h"

#include <cstddef>
#include <string>

#include "testing/text_helpers.h"
#include "translation/replace_all.h"

namespace tradutor::test {
namespace {

std::string disturbed_time_line(std::string_view line, int turn) {
  switch (turn % 7) {
    case 0:
      return replace_all(line, ",", ", ");
    case 1:
      return replace_all(line, "-->", "- >");
    case 2:
      return replace_all(line, "-->", "\u2192");
    case 3:
      return replace_all(replace_all(line, ":", " : "), "-->", "->");
    case 4:
      return replace_all(line, ",", ".");
    case 5:
      return replace_all(replace_all(line, ":", ": "), "-->", "->");
    default:
      return replace_all(line, "-->", "\u2014>");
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
  for (const Spacing& spacing : kSpacings) line = replace_all(line, spacing.from, spacing.to);
  return line;
}

}  // namespace

std::string disturb_symbols(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  int turn = 0;
  for (const std::string_view line : lines_of(text)) {
    if (line.find("-->") != std::string_view::npos) {
      out.append(disturbed_time_line(line, turn++));
    } else {
      out.append(disturbed_tags(std::string(line)));
    }
  }
  return out;
}

}  // namespace tradutor::test
