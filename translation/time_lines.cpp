#include "translation/time_lines.h"

#include <cstddef>
#include <cstdint>

namespace tradutor {
namespace {

constexpr std::size_t kAnyCount = SIZE_MAX;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a time line as a SubRip reader does: exact separators, spaces only
// where a reader skips them.
class ExactReader {
 public:
  explicit ExactReader(std::string_view line) : line_(line) {}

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
      if (at_ == line_.size()) return true;
      if (at_ == before) return false;
      if (!(take('X') || take('Y')) || !(take('1') || take('2')) || !take(':') ||
          !digits(1, kAnyCount)) {
        return false;
      }
    }
  }

  void skip_blanks() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\r')) {
      ++at_;
    }
  }

  bool take(char c) {
    if (at_ == line_.size() || line_[at_] != c) return false;
    ++at_;
    return true;
  }

  // At least `min` and at most `max` digits; a digit more is left for the
  // next step, which then fails.
  bool digits(std::size_t min, std::size_t max) {
    std::size_t count = 0;
    while (count < max && at_ < line_.size() && is_digit(line_[at_])) {
      ++at_;
      ++count;
    }
    return count >= min;
  }

  std::string_view line_;
  std::size_t at_ = 0;
};

// Reads a time line as the service may return it: every space skipped, any
// separator, any arrow form. Byte by byte: most lines it is given are time
// lines, read whole.
class TolerantReader {
 public:
  explicit TolerantReader(std::string_view line) : line_(line) {}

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
      if (at_ == line_.size()) return true;
      if (!(take('X') || take('Y') || take('x') || take('y'))) return false;
      skip_spaces();
      if (!(take('1') || take('2')) || !separator() || !digits(1, kAnyCount)) return false;
    }
  }

  bool separator() {
    skip_spaces();
    return take(':') || take(',') || take('.');
  }

  // At least `min` and at most `max` digits, spaces between them skipped.
  bool digits(std::size_t min, std::size_t max) {
    std::size_t count = 0;
    while (count < max) {
      skip_spaces();
      if (at_ == line_.size() || !is_digit(line_[at_])) break;
      ++at_;
      ++count;
    }
    return count >= min;
  }

  // Spaces, tabs, CR, and the no-break (U+00A0), thin (U+2009) and narrow
  // no-break (U+202F) spaces.
  void skip_spaces() {
    while (at_ < line_.size()) {
      const char c = line_[at_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++at_;
      } else if (!(c == '\xC2' && take("\u00A0")) &&
                 !(c == '\xE2' && (take("\u2009") || take("\u202F")))) {
        return;
      }
    }
  }

  bool take(char c) {
    if (at_ == line_.size() || line_[at_] != c) return false;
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

  std::string_view line_;
  std::size_t at_ = 0;
};

}  // namespace

bool is_time_line(std::string_view line) { return ExactReader(line).time_line(); }

bool looks_like_time_line(std::string_view line) { return TolerantReader(line).time_line(); }

}  // namespace tradutor
