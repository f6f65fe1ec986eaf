// The core's file translation with the real client, against the fake service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "disk/real_file_system.h"
#include "google/google_client.h"
#include "testing/log_lines.h"
#include "testing/recording_log.h"
#include "testing/sample_subtitles.h"
#include "testing/service/fake_translation.h"
#include "testing/service/google_client_fixture.h"
#include "testing/temp_folder.h"
#include "testing/text_helpers.h"
#include "translation/folder_batch.h"
#include "translation/interfaces.h"
#include "translation/traducir_archivo.h"

namespace tradutor {
namespace {

using ::testing::Each;
using ::testing::Field;
using ::testing::Le;
using ::tradutor::test::RecordedRequest;

class GoogleClientFileTest : public GoogleClientFixture {
 protected:
  Context context() {
    return Context{log_, file_system_,
                   [this]() -> std::unique_ptr<Translator> { return make_client(); },
                   contador_tarefas_};
  }
  void translate(const std::string& name) {
    traducir_archivo(context(), folder_.path() / name, "pt", "srt");
  }
  std::string output(const std::string& name) const {
    return test::read_file(folder_.path() / name);
  }

  test::TempFolder folder_;
  test::RecordingLog log_;
  RealFileSystem file_system_;
  int contador_tarefas_ = 0;
};

TEST_F(GoogleClientFileTest, TranslatesAShortFileInOneRequest) {
  folder_.write("Filme.srt",
                "1\n00:00:01,000 --> 00:00:04,000\nHello, my friend.\n\n"
                "2\n00:00:05,000 --> 00:00:07,500\n- Where is the cat?\n- Here!\n\n"
                "3\n00:01:02,345 --> 00:01:04,000\nNota: today we dream 🎬\n");

  translate("Filme.srt");

  // The service damages the time lines; the core repairs them.
  EXPECT_EQ(output("Filme.pt.srt"),
            test::as_written("1\n00:00:01,000 --> 00:00:04,000\nOlá, meu amigo.\n\n"
                             "2\n00:00:05,000 --> 00:00:07,500\n- Onde está o gato?\n- Aqui!\n\n"
                             "3\n00:01:02,345 --> 00:01:04,000\nNota: hoje we sonho 🎬\n"));
  EXPECT_EQ(service_.request_count(), 1u);
  EXPECT_EQ(contador_tarefas_, 1);
}

TEST_F(GoogleClientFileTest, TranslatesALongFileExactlyInBlocksOnOneConnection) {
  const std::string source = test::sample_subtitle({.cues = 1500, .seed = 7});
  ASSERT_GT(source.size(), 60'000u);
  folder_.write("Filme Longo.srt", source);

  translate("Filme Longo.srt");

  // Word for word, as the whole text at once: the cuts, the edges of white
  // space and the time lines all came back exactly.
  EXPECT_EQ(output("Filme Longo.pt.srt"), test::as_written(test::fake_translate(source, "pt")));
  const auto requests = service_.requests();
  EXPECT_GT(requests.size(), 10u);
  EXPECT_THAT(requests, Each(Field(&RecordedRequest::q_code_points, Le(5000u))));
  EXPECT_THAT(requests, Each(Field(&RecordedRequest::q_is_utf8, true)));
  EXPECT_EQ(service_.connections(), 1);
  EXPECT_EQ(log_.text(),
            "Traduzindo o arquivo.\nO arquivo traduzido foi salvo como:\nFilme Longo.pt.srt\n\n");
}

TEST_F(GoogleClientFileTest, FinishesAFileWhenTheFirstEndpointIsBlockedHalfway) {
  const std::string source = test::sample_subtitle({.cues = 800, .seed = 3});
  folder_.write("Filme.srt", source);
  service_.fail_request(4, Fault::http_status(429));
  service_.fail_request(5, Fault::http_status(503));

  translate("Filme.srt");

  EXPECT_EQ(output("Filme.pt.srt"), test::as_written(test::fake_translate(source, "pt")));
  // The block moved the file to gtx, whose server error was tried once more;
  // the blocks after it went to gtx straight away.
  const auto hit = endpoints();
  ASSERT_GT(hit.size(), 7u);
  EXPECT_EQ(std::count(hit.begin(), hit.end(), FakeEndpoint::kDictChromeEx), 4);
  EXPECT_EQ(std::count(hit.begin(), hit.end(), FakeEndpoint::kGtx), hit.size() - 4);
}

TEST_F(GoogleClientFileTest, ABatchReportsTheClientsReasonAndWritesNothing) {
  folder_.write("Filme.srt", "1\n00:00:01,000 --> 00:00:04,000\nHello\n");
  service_.fail_host(test::FakeHost::kGoogleapis, Fault::http_status(429));
  service_.fail_host(test::FakeHost::kClients5, Fault::http_status(429));

  translate_folder(context(), folder_.path());

  EXPECT_EQ(log_.text(),
            "Erro ao traduzir o arquivo Filme.srt: o serviço de tradução está recusando pedidos "
            "deste computador por enquanto; tente novamente mais tarde.\n\n");
  EXPECT_EQ(test::sorted_names(folder_.path()), std::vector<std::string>{"Filme.srt"});
  EXPECT_EQ(contador_tarefas_, 0);
}

// Notepad's empty file saved as "UTF-8 with BOM": a byte-order mark and line
// ends. There is nothing to translate in it, and nothing is asked of the
// service, which answers such a text with no text at every endpoint.
TEST_F(GoogleClientFileTest, ABatchSavesAFileOfOnlyAByteOrderMarkWithoutARequest) {
  folder_.write("Vazio.srt", "\xEF\xBB\xBF\r\n\r\n");
  service_.fail_host(test::FakeHost::kGoogleapis, Fault::of(Fault::Kind::kNoText));
  service_.fail_host(test::FakeHost::kClients5, Fault::of(Fault::Kind::kNoText));

  translate_folder(context(), folder_.path());

  EXPECT_EQ(log_.text(), test::saved_lines("Vazio.pt.srt") + test::summary_line(1));
  EXPECT_EQ(output("Vazio.pt.srt"), "\xEF\xBB\xBF" + test::as_written("\n\n"));
  EXPECT_EQ(service_.request_count(), 0u);
}

}  // namespace
}  // namespace tradutor
