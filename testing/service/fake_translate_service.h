// FakeTranslateService: a local stand-in for the Google Translate web service,
// for tests and benchmarks of the real client.
//
// It listens on 127.0.0.1, on a port the system picks, from construction to
// destruction (or stop()), answering on its own threads. It serves both hosts
// of the real service at one address: /translate_a/single (client=dict-chrome-ex,
// gtx or at) and /translate_a/t, by POST with the text in a form
// body or by GET with it in the query. Its answers have the real shapes (see
// fake_answers.h) and its translation is fake_translate(); like the real
// service it drops a text's edges of white space and damages time lines
// (both can be turned off).
//
// Faults are scripted per request number, per endpoint or per host. Every request is
// recorded, with the connection it came on. All members may be called from
// the test's thread while the service runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tradutor::test {

enum class FakeEndpoint {
  kDictChromeEx,  // /translate_a/single?client=dict-chrome-ex
  kGtx,           // /translate_a/single?client=gtx
  kAt,            // /translate_a/single?client=at
  kClients5,      // /translate_a/t
  kOther,         // any other path or client (answered 404), the /sorry/ page
};

// The real service's two hosts, which the fake serves at one address.
enum class FakeHost {
  kGoogleapis,  // translate.googleapis.com: /translate_a/single
  kClients5,    // clients5.google.com: /translate_a/t
};

struct Fault {
  enum class Kind {
    kStatus,           // `status`, with the service's body for it: 429 and 403 the
                       // "Sorry..." page, 302 a redirect to /sorry/index, 5xx an
                       // error page, others a short HTML page
    kBlockPage,        // `status` with the "Sorry..." page (a 503 block)
    kSorryElsewhere,   // a 302 to another host's /sorry/IndexRedirect page
    kSorryPage,        // status 200 with the "Sorry..." page
    kEmptyBody,        // status 200, an empty body
    kHtmlPage,         // status 200 with an ordinary HTML page
    kMalformedJson,    // status 200, a body that is not JSON
    kTruncatedJson,    // status 200, the right answer cut in half (a complete body)
    kOtherShape,       // status 200, valid JSON of another shape
    kNoText,           // status 200, the expected shape with no text: [null,null,"en",...]
                       // from translate_a/single, [["","en"]] or [""] from translate_a/t
    kNullSegments,     // status 200, translate_a/single's segments with every text null;
                       // translate_a/t as kNoText
    kHang,             // no answer until release_hangs(), stop() or the hang limit
    kDropConnection,   // status 200, half the answer, then the connection closes
    kStallMidAnswer,   // status 200, half the answer, then nothing until release_hangs(),
                       // stop() or the hang limit; then the connection closes
    kHugeAnswer,       // a right answer whose translation ends in `extra_bytes` "x"s
    kTransliteration,  // a right answer with a transliteration row (null text) at the end
  };
  Kind kind;
  int status = 0;
  std::size_t extra_bytes = 0;

  static Fault http_status(int status) { return {Kind::kStatus, status, 0}; }
  static Fault block_page(int status) { return {Kind::kBlockPage, status, 0}; }
  static Fault huge_answer(std::size_t extra_bytes) { return {Kind::kHugeAnswer, 0, extra_bytes}; }
  static Fault of(Kind kind) { return {kind, 0, 0}; }
};

struct RecordedRequest {
  int number = 0;  // 1-based, over all endpoints
  std::string method;
  std::string path;
  FakeEndpoint endpoint = FakeEndpoint::kOther;
  std::multimap<std::string, std::string> query;  // decoded
  std::string content_type;
  std::string user_agent;
  std::string accept_encoding;
  std::string body;  // as received
  std::string q;     // the text, decoded from the form body or the query
  bool q_is_utf8 = false;
  std::size_t q_code_points = 0;  // when q_is_utf8
  int connection = 0;             // 1-based, in the order connections were seen

  // The first value of the query parameter `name`; empty when absent.
  std::string param(const std::string& name) const;
};

class FakeTranslateService {
 public:
  struct Options {
    // Serve HTTPS with a fresh self-signed certificate, which no client
    // should trust unless a test makes it (certificate_der()).
    bool tls = false;
    // Drop the text's leading and trailing white space before translating.
    bool trim_edges = true;
    // Damage time lines as the real service does (damage_time_lines()).
    bool damage_time_lines = true;
    // Compress JSON answers (brotli or gzip, as the client accepts), as the
    // real service does. Off by default: compressing costs the fake more
    // time than anything else it does.
    bool compress = false;
    // Every answer goes this long after its request arrived (the fake's own
    // work on it included, as in a real service's time to answer).
    std::chrono::milliseconds latency{0};
    // Hold every answer, once its latency has passed, until the test lets
    // it go: release(N) for request N (or release_all()). A test that acts
    // "while request N is under way" then knows it is.
    bool hold_answers = false;
    // For a test in another process: when set, the answer to request N is
    // also let go once a file named N (the decimal number) is in this
    // folder. Implies hold_answers.
    std::filesystem::path release_folder;
    // The longest a kHang, or a held answer, lasts.
    std::chrono::seconds hang_limit{30};
    // How long an idle kept-alive connection stays open.
    std::chrono::seconds keep_alive{5};
  };

  // Starts listening; throws std::runtime_error when it cannot.
  FakeTranslateService();
  explicit FakeTranslateService(const Options& options);
  // Stops it.
  ~FakeTranslateService();
  FakeTranslateService(const FakeTranslateService&) = delete;
  FakeTranslateService& operator=(const FakeTranslateService&) = delete;

  // "http://127.0.0.1:PORT" (or https), without a final slash.
  std::string base_url() const;
  int port() const;
  // The DER bytes of the certificate it serves; empty without TLS.
  std::string certificate_der() const;

  // The request with this 1-based number gets `fault`; it takes precedence
  // over an endpoint's fault.
  void fail_request(int number, Fault fault);
  // Every request to `endpoint` gets `fault`; it takes precedence over a
  // host's fault.
  void fail_endpoint(FakeEndpoint endpoint, Fault fault);
  // Every request to the endpoints of `host` gets `fault`.
  void fail_host(FakeHost host, Fault fault);
  // Every fault scripted so far is gone: the service works again.
  void clear_faults();
  void set_latency(std::chrono::milliseconds latency);
  // Ends every hang now in progress, and every later one at once.
  void release_hangs();
  // Lets the held answer to request `number` go (now, or as soon as it is
  // held); with hold_answers.
  void release(int number);
  // Lets every held answer go, now and from now on.
  void release_all();
  // How many answers are being held now.
  int held() const;
  // Stops listening, ends every hang and waits for every answer to finish.
  // Idempotent.
  void stop();

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  // How many requests `endpoint` or `host` got so far.
  std::size_t request_count(FakeEndpoint endpoint) const;
  std::size_t request_count(FakeHost host) const;
  // How many connections requests came on so far.
  int connections() const;
  // How many requests are hanging now.
  int hanging() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tradutor::test
