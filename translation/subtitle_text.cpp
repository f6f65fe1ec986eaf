#include "translation/subtitle_text.h"

#include <utf8.h>

#include <algorithm>
#include <cstring>

#include "translation/ascii_run.h"
#include "translation/failure.h"

namespace tradutor {
namespace {

// An ASCII byte is a whole character and never part of a longer sequence, so
// the bytes are valid UTF-8 when each run of non-ASCII bytes between the
// ASCII ones is. utfcpp checks those runs; the ASCII in between, most of a
// subtitle, is skipped quickly.
bool is_utf8(std::string_view bytes) {
  const char* it = bytes.data();
  const char* const end = it + bytes.size();
  while ((it = skip_ascii(it, end)) != end) {
    const char* run_end = std::find_if(it, end, is_ascii);
    if (!utf8::is_valid(it, run_end)) return false;
    it = run_end;
  }
  return true;
}

}  // namespace

std::string read_utf8_text(std::string bytes) {
  // One pass over the bytes, a slice at a time: each slice is checked, then
  // its line ends are rewritten while it is still in the processor's cache.
  // Slices end before an ASCII byte, so that none splits a character.
  constexpr std::ptrdiff_t kSlice = 64 * 1024;
  char* const begin = bytes.data();
  char* const end = begin + bytes.size();
  char* in = begin;
  char* out = begin;  // never after `in`: the text only shrinks
  while (in != end) {
    char* const slice_end = std::find_if(end - in > kSlice ? in + kSlice : end, end, is_ascii);
    if (!is_utf8(std::string_view(in, static_cast<std::size_t>(slice_end - in)))) {
      throw Failure("o arquivo não está codificado em UTF-8");
    }
    // Each CR becomes a line feed and swallows a line feed right after it
    // (which may be the first byte of the next slice).
    while (in < slice_end) {
      char* cr =
          static_cast<char*>(std::memchr(in, '\r', static_cast<std::size_t>(slice_end - in)));
      char* const stretch_end = cr == nullptr ? slice_end : cr;
      const auto length = static_cast<std::size_t>(stretch_end - in);
      if (out != in) std::memmove(out, in, length);
      out += length;
      in = stretch_end;
      if (cr == nullptr) break;
      *out++ = '\n';
      ++in;
      if (in != end && *in == '\n') ++in;
    }
  }
  bytes.resize(static_cast<std::size_t>(out - begin));
  return bytes;
}

std::string with_line_ends(std::string text, std::string_view line_end) {
  if (line_end == "\n") return text;
  const auto line_feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::string out;
  out.reserve(text.size() + line_feeds * (line_end.size() - 1));
  // Copies each line whole, then the line end in place of its line feed.
  std::string_view rest = text;
  for (std::size_t line_feed; (line_feed = rest.find('\n')) != std::string_view::npos;) {
    out.append(rest.substr(0, line_feed)).append(line_end);
    rest.remove_prefix(line_feed + 1);
  }
  out.append(rest);
  return out;
}

}  // namespace tradutor
