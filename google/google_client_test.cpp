// The client's requests and answers, against the fake service.
#include "google/google_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utf8.h>

#include <map>
#include <ostream>
#include <string>

#include "testing/service/google_client_fixture.h"
#include "testing/service/trusted_fake_service.h"
#include "testing/text_helpers.h"

namespace tradutor {
namespace {

using ::testing::Each;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::tradutor::test::repeat;

using GoogleClientTest = GoogleClientFixture;

std::map<std::string, std::string> as_map(const std::multimap<std::string, std::string>& query) {
  return {query.begin(), query.end()};
}

TEST_F(GoogleClientTest, PostsTheTextAsAFormToDictChromeEx) {
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello world", "pt"), "Olá mundo");

  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/translate_a/single");
  EXPECT_EQ(as_map(request.query), (std::map<std::string, std::string>{{"client", "dict-chrome-ex"},
                                                                       {"sl", "auto"},
                                                                       {"tl", "pt"},
                                                                       {"dt", "t"},
                                                                       {"ie", "UTF-8"},
                                                                       {"oe", "UTF-8"}}));
  EXPECT_EQ(request.content_type, "application/x-www-form-urlencoded;charset=UTF-8");
  EXPECT_THAT(request.user_agent, StartsWith("Mozilla/5.0 ("));
  EXPECT_EQ(request.body, "q=Hello%20world");
  EXPECT_EQ(request.q, "Hello world");
}

TEST_F(GoogleClientTest, EncodesEveryByteThatNeedsIt) {
  const std::string text = "100% café & chá + bolo = 3€; a/b?c#d\nlinha 2: 🎬 ~_.-*'()!\n\"fim\"";
  const auto client = make_client();

  EXPECT_EQ(client->translate(text, "pt"), text);  // no word of the fake's list

  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].q, text);
  ASSERT_TRUE(requests[0].q_is_utf8);
  EXPECT_EQ(requests[0].q_code_points, utf8::distance(text.begin(), text.end()));
  // Nothing but unreserved characters and escapes after "q=".
  const std::string encoded = requests[0].body.substr(2);
  EXPECT_EQ(requests[0].body.substr(0, 2), "q=");
  EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      "0123456789-._~%"),
            std::string::npos)
      << encoded;
}

TEST(GoogleClientCompressionTest, DecodesACompressedAnswer) {
  test::FakeTranslateService::Options service_options;
  service_options.compress = true;
  test::TrustedFakeService service(service_options);
  GoogleTranslatorOptions options;
  options.googleapis_base = service.base_url();
  GoogleTranslator client(options);

  const std::string text = repeat("Hello my friend, where is the big cat?\n", 200);
  EXPECT_EQ(client.translate(text, "pt"), repeat("Olá meu amigo, onde está o grande gato?\n", 200));
  // So the answer came compressed.
  EXPECT_THAT(service.requests().at(0).accept_encoding, HasSubstr("gzip"));
}

TEST_F(GoogleClientTest, SendsTheLanguageGiven) {
  const auto client = make_client();
  EXPECT_EQ(client->translate("Hello", "es"), "Hello");  // the fake knows only "pt"
  EXPECT_EQ(service_.requests().at(0).param("tl"), "es");
}

TEST_F(GoogleClientTest, JoinsTheSegmentsOfTheAnswer) {
  const auto client = make_client();
  // The fake answers one segment per line, each ending in its line feed.
  EXPECT_EQ(client->translate("Hello\nmy friend\n\nthe big cat", "pt"),
            "Olá\nmeu amigo\n\no grande gato");
}

struct EdgeCase {
  std::string name;
  std::string text;
  std::string sent;
  std::string translation;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class GoogleClientEdgesTest : public GoogleClientFixture,
                              public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(GoogleClientEdgesTest, KeepsTheEdgesOfWhiteSpace) {
  const auto client = make_client();
  EXPECT_EQ(client->translate(GetParam().text, "pt"), GetParam().translation);
  ASSERT_EQ(service_.request_count(), 1u);
  EXPECT_EQ(service_.requests()[0].q, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GoogleClientEdgesTest,
    ::testing::Values(EdgeCase{"AroundLines", " \n Hello \n\n", "Hello", " \n Olá \n\n"},
                      EdgeCase{"LeadingTab", "\tgood night", "good night", "\tbom noite"},
                      EdgeCase{"TrailingLineEnd", "yes  \r\n", "yes", "sim  \r\n"},
                      EdgeCase{"NoBreakSpaces", "\u00a0hello world\u00a0", "hello world",
                               "\u00a0olá mundo\u00a0"},
                      EdgeCase{"InnerWhiteSpaceKept", "my  \n\n  friend", "my  \n\n  friend",
                               "meu  \n\n  amigo"}),
    [](const auto& row) { return row.param.name; });

struct BlankCase {
  std::string name;
  std::string text;
};

void PrintTo(const BlankCase& c, std::ostream* out) { *out << c.name; }

class GoogleClientBlankTest : public GoogleClientFixture,
                              public ::testing::WithParamInterface<BlankCase> {};

TEST_P(GoogleClientBlankTest, AnswersWhiteSpaceWithoutARequest) {
  const auto client = make_client();
  EXPECT_EQ(client->translate(GetParam().text, "pt"), GetParam().text);
  EXPECT_EQ(service_.request_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GoogleClientBlankTest,
    ::testing::Values(BlankCase{"Empty", ""}, BlankCase{"Space", " "},
                      BlankCase{"LineFeeds", "\n\n\n"}, BlankCase{"Mixed", " \t\r\n"},
                      BlankCase{"WideSpaces", "\u00a0\u3000\u2028"},
                      // Notepad's empty file saved as "UTF-8 with BOM".
                      BlankCase{"ByteOrderMark", "\ufeff"},
                      BlankCase{"ByteOrderMarkAndLineEnds", "\ufeff\n\n"},
                      BlankCase{"ByteOrderMarksAmongSpaces", " \ufeff\r\n\ufeff\u00a0"}),
    [](const auto& row) { return row.param.name; });

TEST_F(GoogleClientTest, RefusesATextThatIsNotUtf8) {
  const auto client = make_client();
  EXPECT_EQ(failure_of([&] { client->translate("ol\xe1", "pt"); }),
            "o texto a traduzir não está codificado em UTF-8");
  EXPECT_EQ(service_.request_count(), 0u);
}

TEST_F(GoogleClientTest, SendsAllRequestsOfAClientOnOneConnection) {
  {
    const auto client = make_client();
    for (const char* text : {"Hello", "my friend", "where is", "the cat", "good night"}) {
      client->translate(text, "pt");
    }
  }
  EXPECT_EQ(service_.connections(), 1);
  EXPECT_THAT(service_.requests(), Each(Field(&test::RecordedRequest::connection, 1)));

  // Each client has its own.
  make_client()->translate("Hello", "pt");
  EXPECT_EQ(service_.connections(), 2);
}

TEST_F(GoogleClientTest, PostsTheSameFormToEveryEndpoint) {
  service_.fail_host(test::FakeHost::kGoogleapis, Fault::http_status(429));
  const auto client = make_client();

  EXPECT_EQ(client->translate("Hello\nworld", "pt"), "Olá\nmundo");

  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].path, "/translate_a/single");
    EXPECT_EQ(requests[i].body, requests[3].body);
    EXPECT_EQ(requests[i].param("tl"), "pt");
  }
  EXPECT_EQ(requests[1].param("client"), "gtx");
  EXPECT_EQ(requests[2].param("client"), "at");
  const auto& request = requests[3];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/translate_a/t");
  EXPECT_EQ(as_map(request.query),
            (std::map<std::string, std::string>{
                {"client", "dict-chrome-ex"}, {"sl", "auto"}, {"tl", "pt"}}));
  EXPECT_EQ(request.content_type, "application/x-www-form-urlencoded;charset=UTF-8");
  EXPECT_EQ(request.q, "Hello\nworld");
  EXPECT_THAT(pauses_, IsEmpty());
}

TEST_F(GoogleClientTest, SkipsARowWithoutText) {
  service_.fail_request(1, Fault::of(test::Fault::Kind::kTransliteration));
  const auto client = make_client();
  EXPECT_EQ(client->translate("Hello\nworld", "pt"), "Olá\nmundo");
}

TEST_F(GoogleClientTest, TakesAnAnswerMuchLargerThanTheText) {
  service_.fail_request(1, Fault::huge_answer(1 << 20));
  const auto client = make_client();
  EXPECT_EQ(client->translate("Hello", "pt"), "Olá" + std::string(1 << 20, 'x'));
}

}  // namespace
}  // namespace tradutor
