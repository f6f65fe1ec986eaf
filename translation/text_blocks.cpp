#include "translation/text_blocks.h"

#include <utf8.h>

namespace tradutor {
namespace {

using Iter = std::string_view::const_iterator;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The run of characters satisfying `in_run` around `at`, not reaching back
// before `begin`: [first, last).
template <typename Pred>
std::pair<Iter, Iter> run_around(Iter begin, Iter end, Iter at, Pred in_run) {
  Iter first = at;
  while (first != begin && in_run(first[-1])) --first;
  Iter last = at;
  while (last != end && in_run(*last)) ++last;
  return {first, last};
}

// Where to cut the window [start, limit) of a text that goes on past it: the
// separator [first, last) that ends the block, with start < first <= limit,
// or the empty separator at `limit` when the window holds no break.
// `half` is the window's middle code point.
std::pair<Iter, Iter> find_cut(Iter start, Iter half, Iter limit, Iter text_end) {
  const auto is_line_feed = [](char c) { return c == '\n'; };
  // A separator may start right at `limit`: the block is then the whole window.
  // The last blank line in the window's second half.
  for (Iter it = limit + 1; it != half;) {
    --it;
    if (*it == '\n' && it + 1 != text_end && it[1] == '\n') {
      auto cut = run_around(start, text_end, it, is_line_feed);
      if (cut.first != start && cut.first >= half) return cut;
      break;
    }
  }
  // The last line break in the window; then the last space or tab.
  for (const auto in_run :
       {+[](char c) { return c == '\n'; }, +[](char c) { return is_blank(c); }}) {
    for (Iter it = limit + 1; it != start;) {
      --it;
      if (in_run(*it)) {
        auto cut = run_around(start, text_end, it, in_run);
        if (cut.first != start) return cut;
        break;
      }
    }
  }
  // No break at all: cut at the window's end, between two code points.
  return {limit, limit};
}

}  // namespace

std::vector<Bloque> cortar_en_bloques(std::string_view texto, std::size_t max_caracteres) {
  std::vector<Bloque> bloques;
  const Iter end = texto.end();
  Iter start = texto.begin();
  while (true) {
    // The window: the next max_caracteres code points from start.
    Iter limit = start;
    Iter half = start;
    std::size_t count = 0;
    while (count < max_caracteres && limit != end) {
      utf8::unchecked::next(limit);
      if (++count == max_caracteres / 2) half = limit;
    }
    if (limit == end) {
      bloques.push_back({std::string_view(start, end), {}});
      return bloques;
    }
    const auto [first, last] = find_cut(start, half, limit, end);
    bloques.push_back({std::string_view(start, first), std::string_view(first, last)});
    if (last == end) return bloques;
    start = last;
  }
}

}  // namespace tradutor
