#include "translation/time_lines.h"

#include <cstddef>
#include <cstdint>

#include "translation/characters.h"

namespace tradutor {
namespace {

constexpr std::size_t kAnyCount = SIZE_MAX;

// The white space a SubRip reader skips in a time line: blanks, and the CR
// of a CR LF line end.
bool is_time_line_blank(char c) { return is_blank(c) || c == '\r'; }

// A line and a position in it, with the steps both readers take.
class LineReader {
 protected:
  explicit LineReader(std::string_view line) : line_(line) {}

  bool at_end() const { return at_ == line_.size(); }

  bool take(char c) {
    if (at_end() || line_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool take(std::string_view text) {
    if (line_.size() - at_ < text.size() || line_.compare(at_, text.size(), text) != 0) {
      return false;
    }
    at_ += text.size();
    return true;
  }

  // At least `min` and at most `max` digits, calling `skip` before each (to
  // pass what may stand between them); a digit more is left for the next
  // step, which then fails.
  template <typename Skip>
  bool digits(std::size_t min, std::size_t max, Skip skip) {
    std::size_t count = 0;
    while (count < max) {
      skip();
      if (at_end() || !is_digit(line_[at_])) break;
      ++at_;
      ++count;
    }
    return count >= min;
  }

  std::string_view line_;
  std::size_t at_ = 0;
};

// Reads a time line as a SubRip reader does: exact separators, spaces only
// where a reader skips them.
class ExactReader : LineReader {
 public:
  explicit ExactReader(std::string_view line) : LineReader(line) {}

  bool time_line() {
    skip_blanks();
    if (!time()) return false;
    skip_blanks();
    if (!arrow()) return false;
    skip_blanks();
    if (!time()) return false;
    return coordinates();
  }

 private:
  bool time() {
    return digits(1, kAnyCount) && take(':') && digits(1, 2) && take(':') && digits(1, 2) &&
           (take(',') || take('.')) && digits(1, 3);
  }

  bool arrow() {
    std::size_t dashes = 0;
    while (take('-')) ++dashes;
    return dashes > 0 && take('>');
  }

  // What may follow the second time: blanks, and coordinates each after a blank.
  bool coordinates() {
    while (true) {
      const std::size_t before = at_;
      skip_blanks();
      if (at_end()) return true;
      if (at_ == before) return false;
      if (!(take('X') || take('Y')) || !(take('1') || take('2')) || !take(':') ||
          !digits(1, kAnyCount)) {
        return false;
      }
    }
  }

  void skip_blanks() {
    while (!at_end() && is_time_line_blank(line_[at_])) ++at_;
  }

  // Digits next to each other.
  bool digits(std::size_t min, std::size_t max) {
    return LineReader::digits(min, max, [] {});
  }
};

// Reads a time line as the service may return it: every space skipped, any
// separator, any arrow form.
class TolerantReader : LineReader {
 public:
  explicit TolerantReader(std::string_view line) : LineReader(line) {}

  bool time_line() { return time() && arrow() && time() && coordinates(); }

 private:
  bool time() {
    return digits(1, kAnyCount) && separator() && digits(1, 2) && separator() && digits(1, 2) &&
           separator() && digits(1, 3);
  }

  bool arrow() {
    skip_spaces();
    if (take("\u2192") || take("\u27F6") || take("\u21D2")) return true;  // → ⟶ ⇒
    std::size_t dashes = 0;
    while (true) {
      skip_spaces();
      if (!(take('-') || take('=') || take("\u2013") || take("\u2014") || take("\u2212"))) break;
      ++dashes;
    }
    return dashes > 0 && take('>');
  }

  bool coordinates() {
    while (true) {
      skip_spaces();
      if (at_end()) return true;
      if (!(take('X') || take('Y') || take('x') || take('y'))) return false;
      skip_spaces();
      if (!(take('1') || take('2')) || !separator() || !digits(1, kAnyCount)) return false;
    }
  }

  bool separator() {
    skip_spaces();
    return take(':') || take(',') || take('.');
  }

  // Digits with spaces before and between them.
  bool digits(std::size_t min, std::size_t max) {
    return LineReader::digits(min, max, [this] { skip_spaces(); });
  }

  // The time line's blanks, and the no-break (U+00A0), thin (U+2009) and
  // narrow no-break (U+202F) spaces.
  void skip_spaces() {
    while (!at_end()) {
      const char c = line_[at_];
      if (is_time_line_blank(c)) {
        ++at_;
      } else if (!(c == '\xC2' && take("\u00A0")) &&
                 !(c == '\xE2' && (take("\u2009") || take("\u202F")))) {
        return;
      }
    }
  }
};

}  // namespace

bool is_time_line(std::string_view line) { return ExactReader(line).time_line(); }

bool looks_like_time_line(std::string_view line) { return TolerantReader(line).time_line(); }

}  // namespace tradutor
