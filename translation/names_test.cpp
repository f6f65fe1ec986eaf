#include "translation/names.h"

#include <gtest/gtest.h>

#include "translation/paths.h"

namespace tradutor {
namespace {

TEST(NamesTest, OutputIsNamedAfterTheStemInTheSourceFolder) {
  struct Case {
    const char* source;
    const char* stem;
    const char* output;
  };
  const Case cases[] = {
      {"pasta/Filme.srt", "Filme", "pasta/Filme.pt.srt"},
      {"pasta/X.SRT", "X", "pasta/X.pt.srt"},
      {"pasta/a.b.srt", "a.b", "pasta/a.b.pt.srt"},
      {"pasta/.srt", ".srt", "pasta/.srt.pt.srt"},
      {"pasta/..srt", "..srt", "pasta/..srt.pt.srt"},
      {"pasta/X.PT.SRT", "X.PT", "pasta/X.PT.pt.srt"},
      {"pasta/sem_ponto", "sem_ponto", "pasta/sem_ponto.pt.srt"},
      {"pasta/Ação [1].srt", "Ação [1]", "pasta/Ação [1].pt.srt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Built from UTF-8: a narrow path string is not UTF-8 on Windows.
    const FileNames names = derive_names(from_utf8(c.source), "pt", "srt");
    EXPECT_EQ(names.nombre_archivo_sin_extension, c.stem);
    EXPECT_EQ(from_utf8(names.output_name), from_utf8(c.output).filename());
    EXPECT_EQ(names.carpeta_destino, std::filesystem::path("pasta"));
    EXPECT_EQ(names.archivo_destino, from_utf8(c.output));
  }
}

TEST(NamesTest, LangAndExtGoIntoTheOutputName) {
  const FileNames names = derive_names("d/Filme.srt", "es", "txt");
  EXPECT_EQ(names.output_name, "Filme.es.txt");
  EXPECT_EQ(names.archivo_destino, std::filesystem::path("d/Filme.es.txt"));
}

TEST(NamesTest, EarlierOutputsAreRecognisedWithExactCase) {
  EXPECT_TRUE(is_earlier_output("X.pt.srt"));
  EXPECT_TRUE(is_earlier_output(".pt.srt"));
  EXPECT_FALSE(is_earlier_output("X.PT.SRT"));
  EXPECT_FALSE(is_earlier_output("X.pt.SRT"));
  EXPECT_FALSE(is_earlier_output("X.srt"));
  EXPECT_EQ(nombre_archivo_original("X.pt.srt"), "X.srt");
  EXPECT_EQ(nombre_archivo_original("a.pt.srt.pt.srt"), "a.srt.srt");
}

TEST(NamesTest, SubtitlesAreTheNamesEndingInSrtInAnyCase) {
  for (const char* name : {"a.srt", "a.SRT", "a.Srt", ".srt", "a.pt.srt", "Ação.sRt"}) {
    EXPECT_TRUE(is_subtitle(name)) << name;
  }
  for (const char* name : {"a.srt.bak", "a.sub", "a.txt", "srt", "a.s rt", "", "a.srt "}) {
    EXPECT_FALSE(is_subtitle(name)) << name;
  }
}

}  // namespace
}  // namespace tradutor
