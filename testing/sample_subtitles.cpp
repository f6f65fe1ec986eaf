#include "testing/sample_subtitles.h"

#include <cstdio>
#include <random>

namespace tradutor::test {
namespace {

const char* const kLines[] = {
    "Where are you going?",
    "I told you: we leave at dawn.",
    "Você não entende, não é?",
    "Ação! Câmera! Não pare agora.",
    "She said it's over... for real this time.",
    "Eu já falei: amanhã às três.",
    "- Who's there?\n- It's me, open the door!",
    "Coração, não desista.",
    "That's 50% of the money & all of the risk.",
    "Ninguém sabe o que aconteceu naquela noite.",
    "<i>Previously on the show...</i>",
    "Tá bom, tá bom. Já vou.",
};

constexpr std::size_t kVeryLongLine = 6000;

std::string timestamp(long long millis) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", millis / 3600000,
                millis / 60000 % 60, millis / 1000 % 60, millis % 1000);
  return text;
}

// Builds the cues one at a time, with line feeds; the line ends are put in as
// each cue is appended.
class Generator {
 public:
  explicit Generator(const SampleOptions& options)
      : options_(options), random_(options.seed), pick_(0, std::size(kLines) - 1) {
    if (options.byte_order_mark) text_ = "\xEF\xBB\xBF";
  }

  void append_cue(int cue) {
    std::string body = std::to_string(cue) + "\n" + sample_time_line(cue) + "\n";
    if (options_.very_long_line_every > 0 && cue % options_.very_long_line_every == 0) {
      std::string line;
      while (line.size() < kVeryLongLine) line += std::string(kLines[pick_(random_)]) + " ";
      for (char& c : line) {
        if (c == '\n') c = ' ';
      }
      line.back() = '\n';
      body += line;
    } else if (options_.long_line_every > 0 && cue % options_.long_line_every == 0) {
      for (int i = 0; i < 8; ++i) body += std::string(kLines[pick_(random_)]) + " ";
      body.back() = '\n';
    } else {
      body += std::string(kLines[pick_(random_)]) + "\n";
      if (random_() % 3 == 0) body += std::string(kLines[pick_(random_)]) + "\n";
    }
    body += "\n";
    for (const char c : body) {
      if (c == '\n') {
        text_.append(options_.line_end);
      } else {
        text_.push_back(c);
      }
    }
  }

  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  const SampleOptions& options_;
  std::mt19937 random_;
  std::uniform_int_distribution<std::size_t> pick_;
  std::string text_;
};

}  // namespace

std::string sample_time_line(int index) {
  const long long start = 1000LL + (index - 1) * 3500LL;
  return timestamp(start) + " --> " + timestamp(start + 2500);
}

std::string sample_subtitle(const SampleOptions& options) {
  Generator generator(options);
  for (int cue = 1; cue <= options.cues; ++cue) generator.append_cue(cue);
  return generator.take();
}

std::string sample_subtitle_of_size(std::size_t bytes, SampleOptions options) {
  Generator generator(options);
  for (int cue = 1; generator.text().size() < bytes; ++cue) generator.append_cue(cue);
  return generator.take();
}

}  // namespace tradutor::test
