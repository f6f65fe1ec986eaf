#include "testing/encoded_samples.h"

#include <cctype>

#include "testing/embedded_files.h"

namespace tradutor::test {
namespace {

constexpr std::string_view kUnknown =
    "não foi possível reconhecer a codificação do arquivo; salve-o como UTF-8 (no Bloco de "
    "Notas: Salvar como, Codificação: UTF-8)";
constexpr std::string_view kNoText = "o arquivo não parece ser um texto de legendas";

}  // namespace

std::span<const EncodedSample> encoded_samples() {
  static const std::vector<EncodedSample> samples = {
      {"tcheco.windows-1250.srt", "CP1250", "tcheco", "windows-1250", false, "windows-1250"},
      {"polones.windows-1250.srt", "CP1250", "polones", "windows-1250", false, "windows-1250"},
      {"russo.windows-1251.srt", "CP1251", "russo", "windows-1251", false, "windows-1251"},
      {"bulgaro.windows-1251.srt", "CP1251", "bulgaro", "windows-1251", false, "windows-1251"},
      {"frances.windows-1252.srt", "CP1252", "frances", "windows-1252", false, "windows-1252"},
      {"portugues.windows-1252.srt", "CP1252", "portugues", "windows-1252", false, "windows-1252"},
      {"alemao.windows-1252.srt", "CP1252", "alemao", "windows-1252", false, "windows-1252"},
      // A film's worth of English with four letters beyond ASCII.
      {"ingles_longo.windows-1252.srt", "CP1252", "ingles_longo", "windows-1252", false,
       "windows-1252"},
      // With no byte from 0x80 to 0x9F the detector takes it for ISO-8859-7,
      // which has quotation marks where windows-1253 has "Ά".
      {"grego.windows-1253.srt",
       "CP1253",
       "grego",
       "windows-1253",
       false,
       "ISO-8859-7",
       {},
       {{"Ά", "’"}}},
      {"turco.windows-1254.srt", "CP1254", "turco", "windows-1254", false, "windows-1254"},
      // Read right: ISO-8859-8 and windows-1255 agree on every letter here.
      {"hebraico.windows-1255.srt", "CP1255", "hebraico", "windows-1255", false, "ISO-8859-8-I"},
      {"arabe.windows-1256.srt", "CP1256", "arabe", "windows-1256", false, "windows-1256"},
      // The detector knows no Baltic nor Vietnamese page; its best guesses
      // have too little ground to be taken.
      {"lituano.windows-1257.srt", "CP1257", "lituano", "windows-1257", false, {}, kUnknown},
      {"vietnamita.windows-1258.srt", "CP1258", "vietnamita", "windows-1258", false, {}, kUnknown},
      {"espanhol.ISO-8859-1.srt", "ISO-8859-1", "espanhol", "windows-1252", false, "windows-1252"},
      {"polones.ISO-8859-2.srt", "ISO-8859-2", "polones", "ISO-8859-2", false, "ISO-8859-2"},
      {"russo.ISO-8859-5.srt", "ISO-8859-5", "russo", "ISO-8859-5", false, "ISO-8859-5"},
      {"arabe.ISO-8859-6.srt", "ISO-8859-6", "arabe", "ISO-8859-6", false, "ISO-8859-6"},
      {"grego.ISO-8859-7.srt", "ISO-8859-7", "grego", "ISO-8859-7", false, "ISO-8859-7"},
      // Hebrew in its logical order, which is what ISO-8859-8-I says.
      {"hebraico.ISO-8859-8.srt", "ISO-8859-8", "hebraico", "ISO-8859-8-I", false, "ISO-8859-8-I"},
      {"turco.ISO-8859-9.srt", "ISO-8859-9", "turco", "windows-1254", false, "windows-1254"},
      {"russo.KOI8-R.srt", "KOI8-R", "russo", "KOI8-R", false, "KOI8-R"},
      {"chines_emoji.GB18030.srt", "GB18030", "chines_emoji", "gb18030", false, "gb18030"},
      {"chines_simplificado.GBK.srt", "GBK", "chines_simplificado", "gb18030", false, "gb18030"},
      {"chines_tradicional.Big5.srt", "BIG5", "chines_tradicional", "Big5", false, "Big5"},
      {"japones.Shift_JIS.srt", "SHIFT_JIS", "japones", "Shift_JIS", false, "Shift_JIS"},
      {"japones.EUC-JP.srt", "EUC-JP", "japones", "EUC-JP", false, "EUC-JP"},
      {"coreano.EUC-KR.srt", "EUC-KR", "coreano", "EUC-KR", false, "EUC-KR"},
      {"portugues.UTF-16LE-com-marca.srt", "UTF-16LE", "portugues", "UTF-16LE", true, "UTF-16LE"},
      {"russo.UTF-16BE-com-marca.srt", "UTF-16BE", "russo", "UTF-16BE", true, "UTF-16BE"},
      {"japones.UTF-16LE-sem-marca.srt", "UTF-16LE", "japones", "UTF-16LE", false, "UTF-16LE"},
      {"portugues.UTF-16BE-sem-marca.srt", "UTF-16BE", "portugues", "UTF-16BE", false, "UTF-16BE"},
      // English alone: every other byte a NUL, the rest ASCII.
      {"ingles.UTF-16LE-sem-marca.srt", "UTF-16LE", "ingles", "UTF-16LE", false, "UTF-16LE"},
      {"portugues.UTF-32LE-com-marca.srt", "UTF-32LE", "portugues", "UTF-32LE", true, "UTF-32LE"},
      {"grego.UTF-32BE-com-marca.srt", "UTF-32BE", "grego", "UTF-32BE", true, "UTF-32BE"},
      // A subtitle compressed with gzip, and a PNG picture.
      {"compactado.srt", "gzip", {}, {}, false, {}, kNoText},
      {"imagem.srt", "PNG", {}, {}, false, {}, kNoText},
  };
  return samples;
}

std::string sample_bytes(const EncodedSample& sample) { return embedded_file(sample.file); }

std::string right_text(const EncodedSample& sample) {
  if (sample.text.empty()) return {};
  std::string text = sample.marked ? "\xEF\xBB\xBF" : "";
  return text + embedded_file("texts/" + std::string(sample.text) + ".srt");
}

std::string text_as_read(const EncodedSample& sample) {
  std::string text = right_text(sample);
  for (const Misreading& misreading : sample.misread) {
    for (std::size_t at = text.find(misreading.written); at != std::string::npos;
         at = text.find(misreading.written, at + misreading.read.size())) {
      text.replace(at, misreading.written.size(), misreading.read);
    }
  }
  return text;
}

std::string sample_test_name(const EncodedSample& sample) {
  std::string name;
  for (const char c : sample.file.substr(0, sample.file.size() - 4)) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) name.push_back(c);
  }
  return name;
}

}  // namespace tradutor::test
