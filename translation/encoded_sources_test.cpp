// Each encoded sample (testing/encoded_samples.h) through a whole batch, on
// files held in memory: the log's lines and the output's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/encoded_samples.h"
#include "testing/log_lines.h"
#include "testing/memory_file_system.h"
#include "testing/recording_log.h"
#include "testing/scripted_translator.h"
#include "testing/text_helpers.h"
#include "translation/folder_batch.h"
#include "translation/names.h"

namespace tradutor {
namespace {

namespace fs = std::filesystem;

class EncodedSourceTest : public ::testing::TestWithParam<test::EncodedSample> {};

TEST_P(EncodedSourceTest, TranslatesItOrSaysWhyNot) {
  const test::EncodedSample& sample = GetParam();
  test::MemoryFileSystem file_system;
  const fs::path folder = "pasta";
  file_system.add_source(folder / sample.file, test::sample_bytes(sample));
  test::RecordingLog log;
  test::Script script;
  int contador_tarefas = 0;

  translate_folder(Context{log, file_system, script.factory(), contador_tarefas}, folder);

  const std::string name(sample.file);
  if (sample.read_as.empty()) {
    EXPECT_EQ(log.text(), test::failure_line(name, sample.refusal));
    EXPECT_TRUE(script.requests.empty());
    EXPECT_EQ(file_system.last_written(), "");
    return;
  }
  const std::string text = test::text_as_read(sample);
  std::string expected = "O arquivo " + name + " não está em UTF-8; foi lido como " +
                         std::string(sample.read_as) + ".\n";
  if (test::code_points(text) > 5000) expected += "Traduzindo o arquivo.\n";
  expected += test::saved_lines(without_extension(name) + ".pt.srt") + test::summary_line(1);
  EXPECT_EQ(log.text(), expected);
  // The decoded text is what goes to the service: block after block of it.
  ASSERT_FALSE(script.requests.empty());
  std::size_t at = 0;
  for (const std::string& request : script.requests) {
    EXPECT_EQ(text.compare(at, request.size(), request), 0) << "at " << at;
    at = text.find_first_not_of('\n', at + request.size());
  }
  EXPECT_EQ(at, std::string::npos);
  EXPECT_EQ(file_system.last_written(), test::as_written(text));
  EXPECT_EQ(contador_tarefas, 1);
}

INSTANTIATE_TEST_SUITE_P(Samples, EncodedSourceTest,
                         ::testing::ValuesIn(test::encoded_samples().begin(),
                                             test::encoded_samples().end()),
                         [](const ::testing::TestParamInfo<test::EncodedSample>& param) {
                           return test::sample_test_name(param.param);
                         });

}  // namespace
}  // namespace tradutor
