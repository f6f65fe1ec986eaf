#include "translation/text_blocks.h"

#include <utf8.h>

#include "translation/characters.h"

namespace tradutor {
namespace {

// Positions in the text.
using Iter = const char*;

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

// `count` code points on from `it`, or `end` if the text ends first.
Iter advance_code_points(Iter it, Iter end, std::size_t count) {
  for (; count > 0 && it != end; --count) utf8::unchecked::next(it);
  return it;
}

// Whether the line that starts at `line_start` has more than `max` code points.
bool longer_than(Iter line_start, Iter text_end, std::size_t max) {
  std::size_t count = 0;
  for (Iter it = line_start; it != text_end && *it != '\n'; utf8::unchecked::next(it)) {
    if (++count > max) return true;
  }
  return false;
}

// Where to cut the window [start, limit) of a text that goes on past it: the
// separator [first, last) that ends the block, with start < first <= limit,
// or the empty separator at `limit` when the window holds no break.
// `half` is the window's middle code point.
std::pair<Iter, Iter> find_cut(Iter start, Iter half, Iter limit, Iter text_end,
                               std::size_t max_code_points) {
  const auto is_line_feed = [](char c) { return c == '\n'; };
  // The window ends inside a line that began in it and is longer than a
  // block: that line has to be cut inside anyway, so the block runs into it
  // up to its last space or tab in the window. Ending the block at the line
  // break before it instead would cost a request and a cut more.
  if (*limit != '\n') {
    Iter line_start = limit;
    while (line_start != start && line_start[-1] != '\n') --line_start;
    if (line_start != start && longer_than(line_start, text_end, max_code_points)) {
      for (Iter it = limit + 1; it != line_start;) {
        --it;
        if (is_blank(*it)) {
          auto cut = run_around(line_start, text_end, it, is_blank);
          if (cut.first != line_start) return cut;
          break;
        }
      }
    }
  }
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

std::vector<Block> cut_into_blocks(std::string_view texto, std::size_t max_code_points) {
  std::vector<Block> bloques;
  const Iter end = texto.data() + texto.size();
  Iter start = texto.data();
  while (true) {
    // The window: the next max_code_points code points from start.
    const Iter half = advance_code_points(start, end, max_code_points / 2);
    const Iter limit = advance_code_points(half, end, max_code_points - max_code_points / 2);
    if (limit == end) {
      bloques.push_back({std::string_view(start, end), {}});
      return bloques;
    }
    const auto [first, last] = find_cut(start, half, limit, end, max_code_points);
    bloques.push_back({std::string_view(start, first), std::string_view(first, last)});
    if (last == end) return bloques;
    start = last;
  }
}

}  // namespace tradutor
