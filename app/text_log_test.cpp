// The log on process_text, as the user sees and handles it.
#include "app/text_log.h"

#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "app/testing/window_fixture.h"

namespace tradutor::app::test {
namespace {

using TextLogTest = WindowTest;

TEST_F(TextLogTest, AppendsExactlyWhatItIsGivenAtTheEnd) {
  window_->log().append("sem fim de linha");
  window_->log().append(" e mais\n\n");
  window_->log().append("");
  window_->log().append("ç 🎬 \t fim");
  EXPECT_EQ(log_text(), std::string(kWelcomeText) + "sem fim de linha e mais\n\nç 🎬 \t fim");
}

TEST_F(TextLogTest, AppendingNeverMovesTheView) {
  for (int i = 0; i < 200; ++i) window_->log().append("linha " + std::to_string(i) + "\n");
  eval("update");
  // Still at the top: no scrolling to the newest line.
  EXPECT_EQ(run({".process_text", "index", "@0,0"}), "1.0");

  // The user scrolls to the middle; new lines leave the view there.
  eval(".process_text yview moveto 0.5; update");
  const std::string top = run({".process_text", "index", "@0,0"});
  const std::string view = run({".process_text", "yview"});
  ASSERT_NE(top, "1.0");
  for (int i = 0; i < 200; ++i) window_->log().append("mais uma linha\n");
  eval("update");
  EXPECT_EQ(run({".process_text", "index", "@0,0"}), top);
  EXPECT_NE(run({".process_text", "yview"}), view) << "the log grew, so the fractions change";
}

TEST_F(TextLogTest, TextTypedByTheUserStaysAndLaterLinesGoAtTheEnd) {
  // The user clicks at the start of the second line and types "ok ".
  eval("update; focus -force .process_text; .process_text mark set insert 2.0");
  for (const char* key : {"o", "k", "space"}) {
    run({"event", "generate", ".process_text", "<KeyPress>", "-keysym", key});
  }
  eval("update");
  ASSERT_EQ(run({".process_text", "get", "2.0", "2.end"}),
            "ok Para começar, selecione acima \"Arquivo -> Escolher Pasta\"")
      << "the log must stay editable";

  window_->log().append("Nova linha.\n");
  EXPECT_EQ(log_text(),
            "Bem-vindo!\nok Para começar, selecione acima \"Arquivo -> Escolher Pasta\"\n\n"
            "Nova linha.\n");
}

}  // namespace
}  // namespace tradutor::app::test
