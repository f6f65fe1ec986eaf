#include "translation/traducir_archivo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "disk/real_file_system.h"
#include "testing/identity_translator.h"
#include "testing/memory_file_system.h"
#include "testing/recording_log.h"
#include "testing/sample_subtitles.h"
#include "testing/scripted_translator.h"
#include "testing/service/service_disturbances.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/interfaces.h"
#include "translation/paths.h"
#include "translation/repair.h"
#include "translation/subtitle_text.h"
#include "translation/text_blocks.h"

namespace tradutor {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::sorted_names;

using test::code_points;
using test::repeat;

std::string saved_line(std::string_view name) {
  return "O arquivo traduzido foi salvo como:\n" + std::string(name) + "\n";
}

class TraducirArchivoTest : public ::testing::Test {
 protected:
  Context context() { return Context{log, file_system, script.factory(), contador_tarefas}; }

  void translate(std::string_view name) {
    traducir_archivo(context(), folder.path() / from_utf8(name), "pt", "srt");
  }

  std::string output(std::string_view name) { return read_file(folder.path() / from_utf8(name)); }

  test::TempFolder folder;
  test::RecordingLog log;
  RealFileSystem file_system;
  test::Script script;
  int contador_tarefas = 0;
};

TEST_F(TraducirArchivoTest, WritesTheTranslationBesideTheSourceAndCountsIt) {
  const std::string source = "1\n00:00:01,000 --> 00:00:02,000\nhello there\n\n";
  folder.write("Filme.srt", source);
  script.transform = test::upper_ascii;

  translate("Filme.srt");

  EXPECT_EQ(output("Filme.pt.srt"),
            test::as_written("1\n00:00:01,000 --> 00:00:02,000\nHELLO THERE\n\n"));
  EXPECT_EQ(read_file(folder.path() / "Filme.srt"), source);
  EXPECT_EQ(log.appends(), (std::vector<std::string>{saved_line("Filme.pt.srt"), "\n"}));
  EXPECT_EQ(contador_tarefas, 1);
  EXPECT_EQ(script.requests, std::vector<std::string>{source});
  EXPECT_EQ(script.langs, std::vector<std::string>{"pt"});
  EXPECT_EQ(sorted_names(folder.path()), (std::vector<std::string>{"Filme.pt.srt", "Filme.srt"}));
}

TEST_F(TraducirArchivoTest, WritesAndNamesTheOutputAsTheNamesRulesSay) {
  // The rules themselves are names_test.cpp's; here, that the file written
  // and the line logged both follow them, for a name beyond ASCII.
  folder.write("Ação 1.b.SRT", "texto");
  translate("Ação 1.b.SRT");
  EXPECT_EQ(output("Ação 1.b.pt.srt"), "texto");
  EXPECT_EQ(log.appends(), (std::vector<std::string>{saved_line("Ação 1.b.pt.srt"), "\n"}));
  EXPECT_EQ(sorted_names(folder.path()),
            (std::vector<std::string>{"Ação 1.b.SRT", "Ação 1.b.pt.srt"}));
}

TEST_F(TraducirArchivoTest, AnEarlierOutputIsNamedAndNotTranslated) {
  folder.write("X.pt.srt", "já traduzido");

  translate("X.pt.srt");

  EXPECT_EQ(log.text(), "O arquivo X.srt já foi traduzido anteriormente...\n\n");
  EXPECT_TRUE(script.requests.empty());
  EXPECT_EQ(script.clients_made, 1);  // the client is made before the skip tests
  EXPECT_EQ(contador_tarefas, 0);
  EXPECT_EQ(sorted_names(folder.path()), std::vector<std::string>{"X.pt.srt"});
}

TEST_F(TraducirArchivoTest, AnExistingOutputSkipsTheSourceSilently) {
  for (const bool output_is_folder : {false, true}) {
    SCOPED_TRACE(output_is_folder);
    test::TempFolder here;
    here.write("X.srt", "novo");
    if (output_is_folder) {
      fs::create_directory(here.path() / "X.pt.srt");
    } else {
      here.write("X.pt.srt", "antigo");
    }
    traducir_archivo(context(), here.path() / "X.srt", "pt", "srt");
    if (!output_is_folder) {
      EXPECT_EQ(read_file(here.path() / "X.pt.srt"), "antigo");
    }
    EXPECT_EQ(sorted_names(here.path()), (std::vector<std::string>{"X.pt.srt", "X.srt"}));
  }
  EXPECT_TRUE(log.appends().empty());
  EXPECT_TRUE(script.requests.empty());
  EXPECT_EQ(contador_tarefas, 0);
}

TEST_F(TraducirArchivoTest, SendsUpTo5000CharactersInOneRequest) {
  struct Case {
    const char* name;
    std::string content;  // as stored; 5000 characters once read
  };
  const Case cases[] = {
      {"ascii", repeat("linha\n", 833) + "ab"},
      {"accented letters, twice as many bytes", repeat("ã", 5000)},
      {"CR LF read as one line feed", repeat("linha\r\n", 833) + "ab"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder here;
    test::Script one;
    test::RecordingLog quiet;
    here.write("a.srt", c.content);
    traducir_archivo(Context{quiet, file_system, one.factory(), contador_tarefas},
                     here.path() / "a.srt", "pt", "srt");
    ASSERT_EQ(one.requests.size(), 1u);
    EXPECT_EQ(one.requests[0], with_line_feeds(c.content));
    EXPECT_EQ(quiet.appends().size(), 2u);  // no "Traduzindo o arquivo."
    EXPECT_EQ(read_file(here.path() / "a.pt.srt"), test::as_written(with_line_feeds(c.content)));
  }
}

TEST_F(TraducirArchivoTest, ALongerTextIsAnnouncedAndSentInBlocks) {
  const std::string text = repeat("linha\n", 833) + "abc";  // 5001 characters
  folder.write("a.srt", text);
  script.transform = test::upper_ascii;

  translate("a.srt");

  EXPECT_EQ(log.appends(),
            (std::vector<std::string>{"Traduzindo o arquivo.\n", saved_line("a.pt.srt"), "\n"}));
  ASSERT_EQ(script.requests.size(), 2u);
  EXPECT_EQ(script.requests[0], repeat("linha\n", 832) + "linha");
  EXPECT_EQ(script.requests[1], "abc");
  EXPECT_EQ(output("a.pt.srt"), test::as_written(test::upper_ascii(text)));
}

TEST_F(TraducirArchivoTest, ALongSubtitleComesBackWholeAndInOrder) {
  const std::string text = test::sample_subtitle({.cues = 1500, .seed = 7});
  folder.write("longo.srt", text);

  translate("longo.srt");

  ASSERT_GT(script.requests.size(), 10u);
  std::string joined;
  for (const std::string& request : script.requests) {
    EXPECT_LE(code_points(request), kBlockSize);
    if (!joined.empty()) joined += "\n\n";  // each cut falls between two cues
    joined += request;
  }
  EXPECT_EQ(joined, text);
  // The identity translation rebuilds it exactly.
  EXPECT_EQ(output("longo.pt.srt"), test::as_written(text));
}

TEST_F(TraducirArchivoTest, RepairsOnlyTheTimeLinesOfTheTranslation) {
  folder.write("a.srt", "x");
  script.transform = [](std::string_view) {
    return std::string(
        "1\n00: 00: 01,000 -> 00: 00: 04,000\nNota: hoje\n\n2\n00:00:05,000 --> 00:00:06,000\n");
  };
  translate("a.srt");
  EXPECT_EQ(output("a.pt.srt"),
            test::as_written("1\n00:00:01,000 --> 00:00:04,000\nNota: hoje\n\n2\n"
                             "00:00:05,000 --> 00:00:06,000\n"));
}

TEST_F(TraducirArchivoTest, PutsBackTheSourcesTimeLinesAndTagsInEveryBlock) {
  // Cues with every kind of tag, then one long cue whose lines run past the
  // first block with no blank line in its second half, so that the cut falls
  // inside that cue; then more cues. The service disturbs every time line and
  // every tag (and translates nothing); the output is the source again.
  std::string text =
      "1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i>, <b>my</b> <u>friend</u>\n\n"
      "2\n00:00:03,000 --> 00:00:04,000\n<font color=\"#ffff00\">Yellow</font> <I>dog</I>\n\n"
      "3\n00:00:05,000 --> 00:00:06,000\n";
  for (int i = 0; i < 120; ++i) text += "<i>Good night</i>, the world is big and the song\n";
  text += "\n" + test::sample_subtitle({.cues = 200, .seed = 3});
  const std::vector<Block> blocks = cut_into_blocks(text);
  ASSERT_GT(blocks.size(), 2u);
  ASSERT_EQ(blocks[0].separator, "\n");  // inside cue 3
  folder.write("a.srt", text);
  script.transform = test::disturb_symbols;

  translate("a.srt");

  ASSERT_EQ(script.requests.size(), blocks.size());
  EXPECT_NE(test::disturb_symbols(script.requests[1]), script.requests[1]);
  EXPECT_EQ(output("a.pt.srt"), test::as_written(text));
}

TEST_F(TraducirArchivoTest, RepairsALineSplitAcrossTwoBlocksAsOneLine) {
  // A line longer than a block is cut at a space: its colon goes in the first
  // block and its arrow in the second, and the line is still repaired whole.
  const std::string line = "Nota: " + repeat("palavra ", 700) + "00:01 -> 00:02";
  folder.write("a.srt", "1\n" + line + "\n");
  translate("a.srt");
  ASSERT_EQ(script.requests.size(), 2u);
  EXPECT_EQ(script.requests[1].find("Nota"), std::string::npos);
  EXPECT_EQ(output("a.pt.srt"),
            test::as_written("1\nNota:" + repeat("palavra ", 700) + "00:01 --> 00:02\n"));
}

TEST(TraducirArchivoRepairTest, RepairsEachLineWholeHoweverTheTranslationsSplitIt) {
  // A line may come back in several translations (a time line split by the
  // cut of an over-long line, a repair pattern split across two of them);
  // each line is repaired whole, whatever the split. The source is three
  // blocks of 'x' (a line with no break is cut by count, with no separator);
  // their translations are the three pieces of each text, split anywhere.
  const std::string texts[] = {
      "1\n00: 00: 01,000 -> 00: 00: 04,000\nNota: hoje\n\n2\n00:00:05,000 --> 00:00:06,000\n",
      "Nota: isto -> aquilo: fim\nsem seta: nada\n---> : ->",
      "a: b\n\n\n-\n>\n: ->",
  };
  const std::filesystem::path source = std::filesystem::path("pasta") / "a.srt";
  test::MemoryFileSystem file_system;
  file_system.add_source(source, std::string(2 * kBlockSize + 1, 'x'));
  test::NullLog log;
  int contador_tarefas = 0;
  std::vector<std::string> pieces;
  test::Script script;
  script.transform = [&](std::string_view) { return pieces.at(script.requests.size() - 1); };
  const Context context{log, file_system, script.factory(), contador_tarefas};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string whole = repair_punctuation(text);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      for (std::size_t j = i; j <= text.size(); ++j) {
        pieces = {text.substr(0, i), text.substr(i, j - i), text.substr(j)};
        script.requests.clear();
        traducir_archivo(context, source, "pt", "srt");
        ASSERT_EQ(script.requests.size(), 3u);
        ASSERT_EQ(file_system.last_written(), test::as_written(whole))
            << "split at " << i << " and " << j;
      }
    }
  }
  EXPECT_EQ(repair_punctuation(texts[1]), "Nota:isto --> aquilo:fim\nsem seta: nada\n---> :-->");
}

TEST_F(TraducirArchivoTest, KeepsAByteOrderMarkAndSendsIt) {
  folder.write("bom.srt",
               "\xEF\xBB\xBF"
               "1\r\nOi\r\n");
  translate("bom.srt");
  EXPECT_EQ(script.requests, std::vector<std::string>{"\xEF\xBB\xBF"
                                                      "1\nOi\n"});
}

TEST_F(TraducirArchivoTest, FailuresLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::string content;
    std::optional<int> fail_on_request;
    const char* reason;
  };
  const Case cases[] = {
      {"a source whose encoding cannot be told", "Ol\xE1", std::nullopt,
       "não foi possível reconhecer a codificação do arquivo; salve-o como UTF-8 (no Bloco de "
       "Notas: Salvar como, Codificação: UTF-8)"},
      {"a source that is no text", std::string("\x1F\x8B\x08\0\0\0\0\0", 8), std::nullopt,
       "o arquivo não parece ser um texto de legendas"},
      {"service fails on the second block", repeat("linha\n", 2000), 2,
       "o serviço de tradução falhou"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder here;
    test::Script failing;
    failing.fail_on_request = c.fail_on_request;
    here.write("a.srt", c.content);
    try {
      traducir_archivo(Context{log, file_system, failing.factory(), contador_tarefas},
                       here.path() / "a.srt", "pt", "srt");
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), c.reason);
    }
    EXPECT_EQ(sorted_names(here.path()), std::vector<std::string>{"a.srt"});
    EXPECT_EQ(read_file(here.path() / "a.srt"), c.content);
  }
  EXPECT_EQ(contador_tarefas, 0);
}

}  // namespace
}  // namespace tradutor
