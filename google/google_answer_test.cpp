/*
 * Table-driven tests. Each AnswerCase row pairs a body and a shape with the expected result, and
 * one parameterised test runs read_translation over every row; PageCase rows do the same for
 * is_block_page. The lambda at each instantiation makes the row name the test's suffix, so names
 * must be unique and usable as identifiers.
 */
#include "google/google_answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace tradutor {
namespace {

// `translation` holds the exact expected string, including inner newlines, or nullopt where the
// body must be refused.
struct AnswerCase {
  std::string name;
  AnswerShape shape;
  std::string body;
  std::optional<std::string> translation;  // nothing: not a translation
};

// Found by googletest in this namespace, so a failing row is reported by its name instead of by
// its whole body.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class ReadTranslationTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ReadTranslationTest, TakesOnlyTheExpectedShape) {
  EXPECT_EQ(read_translation(GetParam().body, GetParam().shape), GetParam().translation);
}

// Short aliases keep each row on few lines.
constexpr AnswerShape kSegments = AnswerShape::kSegments;
constexpr AnswerShape kSingleText = AnswerShape::kSingleText;

// Rows worth tracing: GuardPrefix fails because the prefix before the array is not JSON;
// EscapesDecoded checks that escapes, including a surrogate pair, come back as UTF-8;
// WhiteSpaceSegmentsOnly shows that a no-break space counts as white space;
// TextWhereSegmentsExpected fails because, under kSegments, the first segment is a string rather
// than an array; SegmentsWhereTextExpected fails because the array has three elements, not one.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ReadTranslationTest,
    ::testing::Values(
        AnswerCase{"SeveralSegments", kSegments,
                   R"([[["Olá\n","Hello\n",null,null,10],["mundo","world",null,null,10]],)"
                   R"(null,"en",null,null,null,1,[],[["en"],null,[1],["en"]]])",
                   "Olá\nmundo"},
        AnswerCase{"NullSegmentTextsSkipped", kSegments,
                   R"([[["a",null],[null,"x"],["b"],[null,null,"romanized"]],null,"en"])", "ab"},
        AnswerCase{"EscapesDecoded", kSegments, R"([[["\"ok\" \u00e9\n\ud83c\udfac","x"]]])",
                   "\"ok\" é\n🎬"},
        AnswerCase{"SegmentWithTextBesideNullOnes", kSegments,
                   R"([[[null,"x"],["Olá","Hello"],[null,null,"romanized"]],null,"en"])", "Olá"},
        // The right shape with no text: the client never asks for a text without any.
        AnswerCase{"NullSegmentList", kSegments, R"([null,null,"en"])", std::nullopt},
        AnswerCase{"EmptySegmentList", kSegments, R"([[],null,"en"])", std::nullopt},
        AnswerCase{"EverySegmentNull", kSegments,
                   R"([[[null,"Hello\n"],[null,"world"],[null,null,"romanized"]],null,"en"])",
                   std::nullopt},
        AnswerCase{"EverySegmentEmpty", kSegments, R"([[["","Hello"],["","world"]],null,"en"])",
                   std::nullopt},
        AnswerCase{"WhiteSpaceSegmentsOnly", kSegments,
                   R"([[[" \n","Hello\n"],["\u00a0\t","world"]],null,"en"])", std::nullopt},
        AnswerCase{"EmptyArray", kSegments, "[]", std::nullopt},
        AnswerCase{"Object", kSegments, R"({"sentences":[{"trans":"Olá"}]})", std::nullopt},
        AnswerCase{"SegmentListNotArray", kSegments, R"(["Olá",null,"en"])", std::nullopt},
        AnswerCase{"SegmentNotArray", kSegments, R"([["Olá"],null,"en"])", std::nullopt},
        AnswerCase{"EmptySegment", kSegments, R"([[[]],null,"en"])", std::nullopt},
        AnswerCase{"SegmentTextNumber", kSegments, R"([[[7,"7"]],null,"en"])", std::nullopt},
        AnswerCase{"Truncated", kSegments, R"([[["Olá\n","Hello\n",null,nu)", std::nullopt},
        AnswerCase{"TrailingBytes", kSegments, R"([[["Olá","Hello"]]] <html>)", std::nullopt},
        AnswerCase{"GuardPrefix", kSegments, ")]}'\n[[[\"Olá\",\"Hello\"]]]", std::nullopt},
        AnswerCase{"InvalidUtf8", kSegments, "[[[\"Ol\xe1\",\"Hello\"]]]", std::nullopt},
        AnswerCase{"Html", kSegments, "<html><body>Olá</body></html>", std::nullopt},
        AnswerCase{"Empty", kSegments, "", std::nullopt},
        AnswerCase{"DetectedLanguage", kSingleText, R"([["Olá mundo","en"]])", "Olá mundo"},
        AnswerCase{"GivenLanguage", kSingleText, R"(["Olá mundo"])", "Olá mundo"},
        AnswerCase{"SingleEmptyString", kSingleText, R"([""])", std::nullopt},
        AnswerCase{"DetectedLanguageEmptyText", kSingleText, R"([["","en"]])", std::nullopt},
        AnswerCase{"DetectedLanguageWhiteSpaceText", kSingleText, R"([["\r\n ","en"]])",
                   std::nullopt},
        AnswerCase{"EntryWithoutLanguage", kSingleText, R"([["Olá mundo"]])", std::nullopt},
        AnswerCase{"TwoEntries", kSingleText, R"([["a","en"],["b","en"]])", std::nullopt},
        AnswerCase{"NoEntry", kSingleText, "[]", std::nullopt},
        AnswerCase{"BareString", kSingleText, R"("Olá")", std::nullopt},
        AnswerCase{"EntryTextNumber", kSingleText, R"([[1,"en"]])", std::nullopt},
        AnswerCase{"SegmentsWhereTextExpected", kSingleText, R"([[["Olá","Hello"]],null,"en"])",
                   std::nullopt},
        AnswerCase{"TextWhereSegmentsExpected", kSegments, R"([["Olá mundo","en"]])",
                   std::nullopt}),
    [](const auto& row) { return row.param.name; });

// `blocked` is the expected result of is_block_page for `body`.
struct PageCase {
  std::string name;
  std::string body;
  bool blocked;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class BlockPageTest : public ::testing::TestWithParam<PageCase> {};

// Each row's body is checked on its own; the rows share no state.
TEST_P(BlockPageTest, RecognisesTheServicesBlockPage) {
  EXPECT_EQ(is_block_page(GetParam().body), GetParam().blocked);
}

// The rows cover each of the three markers, one per row, and UnusualTraffic starts with a newline
// to exercise the white space skip. OtherHtml is HTML with no marker, and JsonSayingSorry carries
// markers but starts with '['.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BlockPageTest,
    ::testing::Values(
        PageCase{"SorryTitle", "<html><head><title>Sorry...</title></head></html>", true},
        PageCase{"UnusualTraffic",
                 "\n<!DOCTYPE html><p>Our systems have detected unusual traffic from your "
                 "computer network.</p>",
                 true},
        PageCase{"SorryForm", "<form action=\"https://www.google.com/sorry/index\"></form>", true},
        PageCase{"OtherHtml", "<html><title>Google Tradutor</title></html>", false},
        // A translation that happens to say so is no block page.
        PageCase{"JsonSayingSorry", R"([[["Sorry... unusual traffic","x"]]])", false},
        PageCase{"Empty", "", false}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tradutor
