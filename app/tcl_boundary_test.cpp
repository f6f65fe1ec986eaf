// The boundary with Tcl: text and paths through Tcl's encodings, commands
// made of words, and the trampoline that keeps exceptions out of Tcl.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tcl.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/tcl_call.h"
#include "app/tcl_command.h"
#include "app/tcl_text.h"
#include "translation/paths.h"

namespace tradutor::app::test {
namespace {

class TclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tcl_FindExecutable(nullptr);
    interp_ = Tcl_CreateInterp();
  }
  void TearDown() override { Tcl_DeleteInterp(interp_); }

  // Runs a fixed script; its return code, the result left in interp_.
  int eval(const char* script) { return Tcl_EvalEx(interp_, script, -1, TCL_EVAL_GLOBAL); }
  std::string result() { return text_of(Tcl_GetObjResult(interp_)); }

  Tcl_Interp* interp_ = nullptr;
};

const char* const kTexts[] = {
    "",
    "plain ASCII",
    "ação, coração e pão",
    "emoji 🎬🍿 beyond the first plane",
    "[exec touch injected] $x {unbalanced \"q\" \\ ; end",
    "linhas\nseparadas\r\ne tab\t.",
};

class TextTest : public TclTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TextTest, TextGoesInAndComesBackUnchanged) {
  const TclObj obj = text_obj(GetParam());
  EXPECT_EQ(text_of(obj.get()), GetParam());
  // Through a Tcl command and back, as a value.
  EXPECT_EQ(text_of(call(interp_, {"set", "::v", GetParam()}).get()), GetParam());
  EXPECT_EQ(text_of(Tcl_GetVar2Ex(interp_, "::v", nullptr, TCL_GLOBAL_ONLY)), GetParam());
}

TEST_P(TextTest, PathsGoInAndComeBackUnchanged) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / from_utf8(GetParam()) / "Filme.srt";
  EXPECT_EQ(path_of(path_obj(path).get()), path);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextTest, ::testing::ValuesIn(kTexts));

TEST_F(TclTest, TclCountsCharactersNotBytes) {
  EXPECT_EQ(text_of(call(interp_, {"string", "length", "ação"}).get()), "4");
  EXPECT_EQ(text_of(call(interp_, {"string", "index", "ação", 1}).get()), "ç");
  EXPECT_EQ(text_of(call(interp_, {"string", "toupper", "ação"}).get()), "AÇÃO");
}

TEST_F(TclTest, WordsAreNeverEvaluated) {
  ASSERT_EQ(eval("proc touched {} { set ::touched 1 }; set ::touched 0"), TCL_OK);
  const char* const hostile = "[touched] $::touched {a} \\; ;touched";
  EXPECT_EQ(text_of(call(interp_, {"list", hostile}).get()), text_of(list_obj({hostile}).get()));
  EXPECT_EQ(text_of(call(interp_, {"string", "cat", hostile}).get()), hostile);
  EXPECT_EQ(text_of(call(interp_, {"set", "::touched"}).get()), "0");
}

TEST_F(TclTest, AFailingCallThrowsWithTclsMessage) {
  EXPECT_THROW(
      {
        try {
          call(interp_, {"no_such_command", "x"});
        } catch (const TclError& error) {
          EXPECT_THAT(error.what(), ::testing::HasSubstr("no_such_command"));
          throw;
        }
      },
      TclError);
}

TEST_F(TclTest, ACommandRunsItsFunction) {
  int runs = 0;
  define_command(interp_, "::tradutor::teste", [&runs] { ++runs; });
  EXPECT_EQ(eval("::tradutor::teste; ::tradutor::teste"), TCL_OK);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(result(), "");
  EXPECT_EQ(eval("::tradutor::teste extra"), TCL_ERROR) << "commands take no arguments";
  EXPECT_EQ(runs, 2);
}

TEST_F(TclTest, ExceptionsBecomeTclErrors) {
  define_command(interp_, "falha", [] { throw std::runtime_error("deu errado"); });
  define_command(interp_, "falha_estranha", [] { throw 42; });
  EXPECT_EQ(eval("falha"), TCL_ERROR);
  EXPECT_EQ(result(), "Erro inesperado: deu errado");
  EXPECT_EQ(eval("falha_estranha"), TCL_ERROR);
  EXPECT_EQ(result(), "Erro inesperado: exceção desconhecida");
  // Tcl's own error handling goes on as usual.
  EXPECT_EQ(eval("catch falha message; set message"), TCL_OK);
  EXPECT_EQ(result(), "Erro inesperado: deu errado");
}

TEST_F(TclTest, DeletingACommandDropsItsFunction) {
  auto held = std::make_shared<int>(0);
  define_command(interp_, "segura", [held] {});
  EXPECT_EQ(held.use_count(), 2);
  Tcl_DeleteCommand(interp_, "segura");
  EXPECT_EQ(held.use_count(), 1);
  define_command(interp_, "segura", [held] {});
  Tcl_DeleteInterp(interp_);
  interp_ = Tcl_CreateInterp();
  EXPECT_EQ(held.use_count(), 1) << "the interpreter's end drops it too";
}

}  // namespace
}  // namespace tradutor::app::test
