// The fake service speaks the real service's protocol; checked with a plain
// HTTP client so that the Google client's own tests can rely on it.
#include "testing/service/fake_translate_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/service/fake_answers.h"
#include "testing/service/fake_translation.h"
#include "testing/temp_folder.h"

namespace tradutor::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using json = nlohmann::json;

// Each test gets its own service, with default options, on a port the system picked; it starts
// listening when the fixture is built and stops when the fixture is destroyed, so no faults,
// counts or recorded requests carry over between tests.
class FakeTranslateServiceTest : public ::testing::Test {
 protected:
  // A new plain-HTTP client for each call. With default options the service does not serve TLS, so
  // HTTP is what it speaks.
  httplib::Client client() { return httplib::Client("127.0.0.1", service_.port()); }

  FakeTranslateService service_;
};

// With trim_edges on, the leading space and the final line feed are dropped before translating.
// That is why the first segment's source is "Hello\n" and the last segment's source is "the cat",
// with no line feed.
TEST_F(FakeTranslateServiceTest, AnswersSegmentsSplitAfterEachLineFeed) {
  auto http = client();
  const auto result = http.Post("/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t",
                                "q=%20Hello%0Amy%20friend%0A%0Athe%20cat%0A",
                                "application/x-www-form-urlencoded;charset=UTF-8");

  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  const json answer = json::parse(result->body);
  // A segment has the shape [translation, source, null, null, 10]. A line feed stays at the end of
  // its segment, so an empty line becomes a segment of its own, "\n".
  EXPECT_EQ(answer[0],
            json::parse(R"([["Olá\n","Hello\n",null,null,10],)"
                        R"(["meu amigo\n","my friend\n",null,null,10],)"
                        R"(["\n","\n",null,null,10],["o gato","the cat",null,null,10]])"));
  // With sl=auto, the third element holds the detected source language.
  EXPECT_EQ(answer[2], "en");
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The recorded text is the text as the client sent it, before trimming.
  EXPECT_EQ(requests[0].q, " Hello\nmy friend\n\nthe cat\n");
  // Worked count: " " 1 + "Hello" 5 + "\n" 1 + "my friend" 9 + "\n\n" 2 + "the cat" 7 + "\n" 1 =
  // 26.
  EXPECT_EQ(requests[0].q_code_points, 26u);
  EXPECT_EQ(requests[0].endpoint, FakeEndpoint::kGtx);
}

// /translate_a/t answers with [[text, language]] when sl=auto and with just [text] when the source
// language is given.
TEST_F(FakeTranslateServiceTest, AnswersClients5ByGetOrPostInItsShapes) {
  auto http = client();
  const auto detected = http.Get("/translate_a/t?client=dict-chrome-ex&sl=auto&tl=pt&q=Hello");
  const auto given = http.Post("/translate_a/t?client=dict-chrome-ex&sl=en&tl=pt", "q=Hello",
                               "application/x-www-form-urlencoded");

  ASSERT_TRUE(detected);
  ASSERT_TRUE(given);
  EXPECT_EQ(detected->body, R"([["Olá","en"]])");
  EXPECT_EQ(given->body, R"(["Olá"])");
  // The requests are recorded in the order they arrived, which on one client is the order they
  // were sent.
  EXPECT_THAT(service_.requests(), ElementsAre(Field(&RecordedRequest::method, "GET"),
                                               Field(&RecordedRequest::method, "POST")));
}

// After trimming, a text of only white space is empty. The segment list is then null rather than
// an empty array.
TEST_F(FakeTranslateServiceTest, AnswersAWhiteSpaceTextWithANullSegmentList) {
  auto http = client();
  const auto result = http.Post("/translate_a/single?client=dict-chrome-ex&sl=auto&tl=pt&dt=t",
                                "q=%20%0A", "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_TRUE(json::parse(result->body)[0].is_null());
}

// Request 1 has no fault of its own, so it takes the endpoint's 503. Request 2's own 302 wins over
// the endpoint's fault.
TEST_F(FakeTranslateServiceTest, ScriptsFaultsByRequestNumberBeforeEndpoint) {
  service_.fail_endpoint(FakeEndpoint::kGtx, Fault::http_status(503));
  service_.fail_request(2, Fault::http_status(302));
  auto http = client();
  const std::string path = "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t&q=Hello";

  const auto first = http.Get(path);
  const auto second = http.Get(path);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->status, 503);
  EXPECT_EQ(second->status, 302);
  // rfind(prefix, 0) == 0 checks that the redirect starts with the fake's own /sorry/index page.
  EXPECT_EQ(second->get_header_value("Location").rfind(service_.base_url() + "/sorry/index?", 0),
            0u);
}

// The googleapis host fault covers dict-chrome-ex. The at endpoint's own fault wins over it. The
// clients5 host has no fault and answers normally.
TEST_F(FakeTranslateServiceTest, ScriptsFaultsByHostAfterEndpoint) {
  service_.fail_host(FakeHost::kGoogleapis, Fault::block_page(503));
  service_.fail_endpoint(FakeEndpoint::kAt, Fault::of(Fault::Kind::kSorryElsewhere));
  auto http = client();
  const auto get = [&](const std::string& path) {
    auto result = http.Get(path + "&sl=auto&tl=pt&dt=t&q=Hello");
    EXPECT_TRUE(result) << path;
    // On a failed request this returns an empty Response, so the checks that follow still run
    // without dereferencing a null result.
    return result ? *result : httplib::Response();
  };

  const auto dict = get("/translate_a/single?client=dict-chrome-ex");
  EXPECT_EQ(dict.status, 503);
  EXPECT_EQ(dict.body, sorry_page());
  const auto at = get("/translate_a/single?client=at");
  EXPECT_EQ(at.status, 302);
  EXPECT_EQ(
      at.get_header_value("Location").rfind("https://ipv4.google.com/sorry/IndexRedirect?", 0), 0u);
  EXPECT_EQ(get("/translate_a/t?client=dict-chrome-ex").status, 200);
  // Worked count: dict-chrome-ex and at are both on the googleapis host, giving 2. The single
  // /translate_a/t request gives clients5 its 1.
  EXPECT_EQ(service_.request_count(FakeHost::kGoogleapis), 2u);
  EXPECT_EQ(service_.request_count(FakeHost::kClients5), 1u);
  EXPECT_EQ(service_.request_count(FakeEndpoint::kAt), 1u);

  service_.clear_faults();
  // gtx is on the googleapis host, whose block fault is gone after clear_faults.
  EXPECT_EQ(get("/translate_a/single?client=gtx").status, 200);
}

// Request 1 gets an empty body with status 200. Request 2 gets the normal answer plus one extra
// row whose text is null.
TEST_F(FakeTranslateServiceTest, AnswersWithAnEmptyBodyOrATransliterationRow) {
  service_.fail_request(1, Fault::of(Fault::Kind::kEmptyBody));
  service_.fail_request(2, Fault::of(Fault::Kind::kTransliteration));
  auto http = client();
  const std::string path = "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t&q=Hello";

  const auto empty = http.Get(path);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 200);
  EXPECT_EQ(empty->body, "");
  const auto rows = http.Get(path);
  ASSERT_TRUE(rows);
  const json segments = json::parse(rows->body)[0];
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0][0], "Olá");
  EXPECT_TRUE(segments[1][0].is_null());
}

// kNoText and kNullSegments differ only on /translate_a/single. Requests 3 and 4 go to
// /translate_a/t, where both give [["","en"]] because sl=auto.
TEST_F(FakeTranslateServiceTest, AnswersOfTheRightShapeWithNoText) {
  service_.fail_request(1, Fault::of(Fault::Kind::kNoText));
  service_.fail_request(2, Fault::of(Fault::Kind::kNullSegments));
  service_.fail_request(3, Fault::of(Fault::Kind::kNoText));
  service_.fail_request(4, Fault::of(Fault::Kind::kNullSegments));
  auto http = client();
  const std::string single = "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t&q=Hello%0Aworld";
  const std::string t = "/translate_a/t?client=dict-chrome-ex&sl=auto&tl=pt&q=Hello";

  const auto no_text = http.Get(single);
  ASSERT_TRUE(no_text);
  EXPECT_EQ(no_text->status, 200);
  const json answer = json::parse(no_text->body);
  EXPECT_TRUE(answer[0].is_null());
  // The detected language is still reported even when there is no text.
  EXPECT_EQ(answer[2], "en");
  const auto null_segments = http.Get(single);
  ASSERT_TRUE(null_segments);
  const json segments = json::parse(null_segments->body)[0];
  // "Hello\nworld" splits after its line feed, giving two segments. Each keeps its source text,
  // while its translation is null.
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_TRUE(segments[0][0].is_null());
  EXPECT_EQ(segments[0][1], "Hello\n");
  EXPECT_TRUE(segments[1][0].is_null());
  for (int i = 0; i < 2; ++i) {
    const auto empty = http.Get(t);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->body, R"([["","en"]])");
  }
}

// The service sends half of the answer, then stalls.
TEST_F(FakeTranslateServiceTest, AStallSendsHalfTheAnswerThenNothingUntilReleased) {
  service_.fail_request(1, Fault::of(Fault::Kind::kStallMidAnswer));
  auto http = client();
  std::string received;
  const auto result = http.Get("/translate_a/t?client=dict-chrome-ex&sl=auto&tl=pt&q=Hello",
                               [&](const char* data, std::size_t size) {
                                 received.append(data, size);
                                 // Half the answer is here; wait for the stall, then end it.
                                 while (service_.hanging() == 0) std::this_thread::yield();
                                 service_.release_hangs();
                                 return true;
                               });
  EXPECT_FALSE(result) << "the connection should close before the answer is complete";
  const std::string whole = R"([["Olá","en"]])";
  // substr counts bytes, so "half" here means half the body's bytes, not half its characters.
  EXPECT_EQ(received, whole.substr(0, whole.size() / 2));
}

// A held answer comes only once it is let go: by the test's own call, or by
// a file another process puts in the release folder.
TEST(FakeTranslateServiceHoldTest, HoldsEachAnswerUntilItIsLetGo) {
  // One folder serves both rounds and is emptied at the end of each round. A file left behind
  // would otherwise let the next service's answer go as soon as it was held.
  const TempFolder releases;
  // Each way pairs a name for the trace with a function that lets request `number`'s answer go.
  const std::vector<std::pair<const char*, std::function<void(FakeTranslateService&, int)>>> ways =
      {{"release()", [](FakeTranslateService& service, int number) { service.release(number); }},
       {"a file", [&releases](FakeTranslateService&, int number) {
          // Only the file's name, the decimal request number, matters; the file itself is left
          // empty.
          std::ofstream(releases.path() / std::to_string(number)).close();
        }}};
  for (const auto& [name, let_go] : ways) {
    SCOPED_TRACE(name);
    FakeTranslateService::Options options;
    options.hold_answers = true;
    options.release_folder = releases.path();
    FakeTranslateService service(options);
    std::vector<std::string> answers;
    std::atomic<int> answered = 0;
    // Each Get blocks until its held answer is let go, so the requests are made on another thread.
    // Since they share one client, request 2 is sent only after answer 1 has come back.
    std::thread asking([&] {
      httplib::Client http("127.0.0.1", service.port());
      // 60 s is longer than the default 30 s hang limit, so the limit would end a held answer
      // before the client's read gives up.
      http.set_read_timeout(60);
      for (const char* word : {"Hello", "friend"}) {
        const auto result =
            http.Get(std::string("/translate_a/t?client=dict-chrome-ex&sl=auto&tl=pt&q=") + word);
        answers.push_back(result ? result->body : "no answer");
        ++answered;
      }
    });
    for (int number : {1, 2}) {
      // Request `number` came and is held: nothing of it has been answered.
      while (service.held() == 0 || service.request_count() < static_cast<std::size_t>(number)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The earlier requests have been answered, but request `number` has not.
      EXPECT_EQ(answered, number - 1);
      let_go(service, number);
    }
    asking.join();
    // "Hello" becomes "Olá" and "friend" becomes "amigo" by the word list.
    EXPECT_THAT(answers, ElementsAre(R"([["Olá","en"]])", R"([["amigo","en"]])"));
    // The folder is emptied and then recreated, so the next round starts with no release files.
    std::filesystem::remove_all(releases.path());
    std::filesystem::create_directory(releases.path());
  }
}

TEST(FakeTranslateServiceHoldTest, StoppingLetsEveryHeldAnswerGo) {
  FakeTranslateService::Options options;
  options.hold_answers = true;
  FakeTranslateService service(options);
  std::thread asking([&] {
    httplib::Client http("127.0.0.1", service.port());
    http.Get("/translate_a/t?client=dict-chrome-ex&sl=auto&tl=pt&q=Hello");
  });
  while (service.held() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // stop() lets the held answer go, so the asking thread's Get returns and join() does not block.
  service.stop();  // returns only once every answer is done
  EXPECT_EQ(service.held(), 0);
  asking.join();
}

TEST_F(FakeTranslateServiceTest, CountsConnections) {
  const std::string path = "/translate_a/single?client=gtx&sl=auto&tl=pt&dt=t&q=Hello";
  {
    auto kept_alive = client();
    // With keep-alive, all seven requests reuse a single connection, which counts as connection 1.
    kept_alive.set_keep_alive(true);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(kept_alive.Get(path));
  }
  EXPECT_EQ(service_.connections(), 1);
  {
    // Without keep-alive, this client closes its connection after each request. Its two requests
    // therefore count as connections 2 and 3.
    auto closing = client();
    ASSERT_TRUE(closing.Get(path));
    ASSERT_TRUE(closing.Get(path));
  }
  EXPECT_EQ(service_.connections(), 3);
  EXPECT_EQ(service_.requests().back().connection, 3);
}

TEST(FakeTranslationTest, TranslatesListedWordsKeepingCase) {
  // Only the first letter's case is kept: "FRIEND" gives "Amigo" and "Cat" gives "Gato". "00:01"
  // has no letters and passes unchanged. Only "pt" translates, so "es" leaves the text as it was.
  EXPECT_EQ(fake_translate("Hello, my FRIEND. Where is 00:01 the Cat?", "pt"),
            "Olá, meu Amigo. Onde está 00:01 o Gato?");
  EXPECT_EQ(fake_translate("Hello", "es"), "Hello");
  // Only the line with "-->" is changed. "Nota: hoje" keeps its colon as written.
  EXPECT_EQ(damage_time_lines("1\n00:00:01,000 --> 00:00:04,000\nNota: hoje\n"),
            "1\n00: 00: 01,000 -> 00: 00: 04,000\nNota: hoje\n");
}

}  // namespace
}  // namespace tradutor::test
