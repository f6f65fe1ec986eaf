#include "testing/sample_subtitles.h"

#include <cstdio>
#include <random>

namespace tradutor::testing {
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

std::string timestamp(long long millis) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", millis / 3600000,
                millis / 60000 % 60, millis / 1000 % 60, millis % 1000);
  return text;
}

}  // namespace

std::string sample_time_line(int index) {
  const long long start = 1000LL + (index - 1) * 3500LL;
  return timestamp(start) + " --> " + timestamp(start + 2500);
}

std::string sample_subtitle(const SampleOptions& options) {
  std::mt19937 random(options.seed);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kLines) - 1);
  std::string text;
  for (int cue = 1; cue <= options.cues; ++cue) {
    text += std::to_string(cue) + "\n" + sample_time_line(cue) + "\n";
    if (options.long_line_every > 0 && cue % options.long_line_every == 0) {
      for (int i = 0; i < 8; ++i) text += std::string(kLines[pick(random)]) + " ";
      text.back() = '\n';
    } else {
      text += std::string(kLines[pick(random)]) + "\n";
      if (random() % 3 == 0) text += std::string(kLines[pick(random)]) + "\n";
    }
    text += "\n";
  }
  return text;
}

}  // namespace tradutor::testing
