#include "testing/service/fake_translate_service.h"

#include <httplib.h>
#include <utf8.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "testing/service/fake_answers.h"
#include "testing/service/fake_translation.h"
#ifdef _WIN32
#include <memory>

#include "testing/service/tls_front.h"
#elif defined(CPPHTTPLIB_OPENSSL_SUPPORT)
#include "testing/service/self_signed_certificate.h"
#endif

namespace tradutor::test {

// A missing parameter and an empty one both give "".
std::string RecordedRequest::param(const std::string& name) const {
  const auto found = query.find(name);
  return found == query.end() ? std::string() : found->second;
}

namespace {

// The server compresses an answer for a client that accepts it only when its
// content type is exactly this one.
constexpr const char* kCompressedJson = "application/json";
constexpr const char* kPlainJson = "application/json; charset=UTF-8";
constexpr const char* kHtml = "text/html; charset=UTF-8";

// The endpoint depends on path and client together, e.g. /translate_a/t with client=gtx is kOther.
FakeEndpoint endpoint_of(const std::string& path, const std::string& client) {
  if (path == "/translate_a/single") {
    if (client == "dict-chrome-ex") return FakeEndpoint::kDictChromeEx;
    if (client == "gtx") return FakeEndpoint::kGtx;
    if (client == "at") return FakeEndpoint::kAt;
  }
  if (path == "/translate_a/t" && client == "dict-chrome-ex") return FakeEndpoint::kClients5;
  return FakeEndpoint::kOther;
}

// Text made only of white space gives an empty view; otherwise first is found, so find_last_not_of
// cannot return npos.
std::string_view trim_white_space(std::string_view text) {
  constexpr std::string_view kWhite = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

// kOther has no host, so host faults never apply to it and request_count(FakeHost) never counts
// it.
std::optional<FakeHost> host_of(FakeEndpoint endpoint) {
  switch (endpoint) {
    case FakeEndpoint::kDictChromeEx:
    case FakeEndpoint::kGtx:
    case FakeEndpoint::kAt:
      return FakeHost::kGoogleapis;
    case FakeEndpoint::kClients5:
      return FakeHost::kClients5;
    case FakeEndpoint::kOther:
      break;
  }
  return std::nullopt;
}

// substr clamps to the text's size, so a text shorter than the prefix compares unequal.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

struct FakeTranslateService::State {
  explicit State(const Options& service_options) : options(service_options) {}

  // Run on the server's threads.
  void serve(const httplib::Request& request, httplib::Response& response, std::string body);
  std::pair<RecordedRequest, std::optional<Fault>> record(const httplib::Request& request,
                                                          std::string body);
  // When an answer to a request arriving now is due (now + the latency).
  std::chrono::steady_clock::time_point answer_due();
  void wait_until(std::chrono::steady_clock::time_point due);
  void hang();
  // With hold_answers: waits until request `number` is let go.
  void hold(int number);
  bool released(int number) const;  // with `mutex` held
  void answer(const RecordedRequest& request, const std::optional<Fault>& fault,
              httplib::Response& response) const;
  void answer_status(const RecordedRequest& request, int status, httplib::Response& response) const;
  std::string base_url() const {
    return std::string(options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
  }

  Options options;  // latency guarded by `mutex`; the rest fixed
#ifdef _WIN32
  // With TLS: the server speaks plain HTTP behind a front that a Linux
  // program serves (tls_front.h), as no TLS server is built for Windows.
  std::unique_ptr<TlsFront> front;
#elif defined(CPPHTTPLIB_OPENSSL_SUPPORT)
  // Emplaced before the SSLServer is built from its certificate and key, and kept for
  // certificate_der().
  std::optional<SelfSignedCertificate> certificate;
#endif
  std::unique_ptr<httplib::Server> server;
  std::thread listener;
  // Atomic because the listener thread sets it while the constructor's loop reads it.
  std::atomic<bool> listener_done = false;
  int port = 0;  // where clients connect: the front's, with one

  mutable std::mutex mutex;
  std::condition_variable wake;  // stopping or hangs_released changed
  bool stopping = false;
  bool hangs_released = false;
  // Numbers passed to release(); a number may be released before its request arrives.
  std::set<int> released_answers;
  bool all_released = false;
  // Requests currently waiting in hold(); read by held().
  int holding = 0;
  // Looked up in record() in this order: number first, then endpoint, then host.
  std::map<int, Fault> faults_by_number;
  std::map<FakeEndpoint, Fault> faults_by_endpoint;
  std::map<FakeHost, Fault> faults_by_host;
  std::vector<RecordedRequest> requests;
  std::map<std::string, int> connection_numbers;  // "address:port" of the peer
  // Handlers currently in hang(), including answers stalled midway.
  int hanging = 0;
};

std::pair<RecordedRequest, std::optional<Fault>> FakeTranslateService::State::record(
    const httplib::Request& request, std::string body) {
  RecordedRequest recorded;
  recorded.method = request.method;
  recorded.path = request.path;
  recorded.query.insert(request.params.begin(), request.params.end());
  recorded.content_type = request.get_header_value("Content-Type");
  recorded.user_agent = request.get_header_value("User-Agent");
  recorded.accept_encoding = request.get_header_value("Accept-Encoding");
  recorded.body = std::move(body);
  recorded.endpoint = endpoint_of(recorded.path, recorded.param("client"));
  // A form body supplies q only from the body; without a q field there, q stays empty and the
  // query string is not consulted.
  if (starts_with(recorded.content_type, "application/x-www-form-urlencoded")) {
    httplib::Params form;
    httplib::detail::parse_query_text(recorded.body, form);
    if (const auto q = form.find("q"); q != form.end()) recorded.q = q->second;
  } else {
    recorded.q = recorded.param("q");
  }
  // q_code_points is set only for valid UTF-8; for invalid text it keeps its default.
  recorded.q_is_utf8 = utf8::is_valid(recorded.q.begin(), recorded.q.end());
  if (recorded.q_is_utf8) {
    recorded.q_code_points =
        static_cast<std::size_t>(utf8::distance(recorded.q.begin(), recorded.q.end()));
  }

  // Parsing above runs without the lock; numbering and storing need it, as several server threads
  // record at once.
  std::lock_guard lock(mutex);
  // Numbers start at 1 and follow the order in which requests take the lock.
  recorded.number = static_cast<int>(requests.size()) + 1;
  const std::string peer = request.remote_addr + ":" + std::to_string(request.remote_port);
  // The argument is computed before insertion, so a new peer gets the next number (1, 2, ...) and
  // a known peer keeps its own.
  const auto [connection, added] =
      connection_numbers.try_emplace(peer, static_cast<int>(connection_numbers.size()) + 1);
  recorded.connection = connection->second;
  requests.push_back(recorded);

  // Only one fault applies, e.g. request 3 on kGtx with faults set for number 3 and for kGtx gets
  // the number-3 fault.
  std::optional<Fault> fault;
  if (const auto by_number = faults_by_number.find(recorded.number);
      by_number != faults_by_number.end()) {
    fault = by_number->second;
  } else if (const auto by_endpoint = faults_by_endpoint.find(recorded.endpoint);
             by_endpoint != faults_by_endpoint.end()) {
    fault = by_endpoint->second;
  } else if (const auto host = host_of(recorded.endpoint)) {
    if (const auto by_host = faults_by_host.find(*host); by_host != faults_by_host.end()) {
      fault = by_host->second;
    }
  }
  return {std::move(recorded), fault};
}

// Read under the lock because set_latency() may change it concurrently.
std::chrono::steady_clock::time_point FakeTranslateService::State::answer_due() {
  std::unique_lock lock(mutex);
  return std::chrono::steady_clock::now() + options.latency;
}

void FakeTranslateService::State::wait_until(std::chrono::steady_clock::time_point due) {
  std::unique_lock lock(mutex);
  // Returns early once stop() sets stopping; the predicate guards against spurious wake-ups.
  wake.wait_until(lock, due, [this] { return stopping; });
}

void FakeTranslateService::State::hang() {
  std::unique_lock lock(mutex);
  ++hanging;
  // Ends at hang_limit, on stop, or after release_hangs(); hangs_released is never reset, so every
  // later hang returns at once.
  wake.wait_for(lock, options.hang_limit, [this] { return stopping || hangs_released; });
  --hanging;
}

bool FakeTranslateService::State::released(int number) const {
  // Stopping counts as released, so held handlers do not keep stop() waiting.
  if (stopping || all_released || released_answers.contains(number)) return true;
  if (options.release_folder.empty()) return false;
  std::error_code error;
  // The error_code overload makes a folder that cannot be read count as not released instead of
  // throwing.
  return std::filesystem::exists(options.release_folder / std::to_string(number), error);
}

void FakeTranslateService::State::hold(int number) {
  // A folder is looked at every few milliseconds; release() wakes at once.
  constexpr auto kLookAgain = std::chrono::milliseconds(10);
  // The limit is fixed on entry, so a hold never lasts longer than hang_limit.
  const auto limit = std::chrono::steady_clock::now() + options.hang_limit;
  std::unique_lock lock(mutex);
  ++holding;
  // The wait times out every 10 ms to look at the folder again; release() and release_all() notify
  // `wake` and end it sooner.
  while (!released(number) && std::chrono::steady_clock::now() < limit) {
    wake.wait_for(lock, kLookAgain);
  }
  --holding;
}

void FakeTranslateService::State::serve(const httplib::Request& request,
                                        httplib::Response& response, std::string body) {
  // The latency runs from the request's arrival and covers the fake's own
  // work on it, as a real service's time to answer covers its work.
  const auto due = answer_due();
  auto [recorded, fault] = record(request, std::move(body));
  // A hang first waits out the latency, then hangs, then drops the fault so the normal answer
  // follows.
  if (fault && fault->kind == Fault::Kind::kHang) {
    wait_until(due);
    hang();
    fault.reset();
  }
  if (fault && fault->kind == Fault::Kind::kStallMidAnswer) {
    // Promise the right answer, send half, then stall; the connection closes
    // when the stall ends.
    answer(recorded, std::nullopt, response);
    // The content type is kept before the header is erased, so the header set by
    // set_content_provider is the only one.
    const std::string content_type = response.get_header_value("Content-Type");
    const std::size_t size = response.body.size();
    std::string half = response.body.substr(0, size / 2);
    response.body.clear();
    response.headers.erase("Content-Type");
    // Announces the full size, so the client expects more bytes than the half it gets.
    response.set_content_provider(
        size, content_type,
        [this, half = std::move(half)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          // The first call, at offset 0, writes the half; the next call hangs and then returns
          // false, which ends the connection.
          if (offset == 0) return sink.write(half.data(), half.size());
          hang();
          return false;
        });
    return;
  }
  answer(recorded, fault, response);
  wait_until(due);
  // Holding comes after the latency; either hold_answers or a release folder turns it on.
  if (options.hold_answers || !options.release_folder.empty()) hold(recorded.number);
}

void FakeTranslateService::State::answer_status(const RecordedRequest& request, int status,
                                                httplib::Response& response) const {
  response.status = status;
  // 429 and 403 get the block page; 3xx points at /sorry/index on this service, which is kOther
  // under /sorry/ and so answers 429.
  if (status == 429 || status == 403) {
    response.set_content(sorry_page(), kHtml);
  } else if (status >= 300 && status < 400) {
    const std::string location = base_url() + "/sorry/index?continue=" +
                                 httplib::detail::encode_query_param(base_url() + request.path);
    response.set_header("Location", location);
    response.set_content(moved_page(location), kHtml);
  } else {
    response.set_content(error_page(status), kHtml);
  }
}

void FakeTranslateService::State::answer(const RecordedRequest& request,
                                         const std::optional<Fault>& fault,
                                         httplib::Response& response) const {
  if (request.endpoint == FakeEndpoint::kOther) {
    // Unknown paths under /sorry/ answer 429 with the block page; every other unknown request
    // answers 404.
    answer_status(request, starts_with(request.path, "/sorry/") ? 429 : 404, response);
    return;
  }
  const std::string lang = request.param("tl");
  // A request lacking tl or sl gets 400 before any fault is applied.
  if (lang.empty() || request.param("sl").empty()) {
    answer_status(request, 400, response);
    return;
  }

  const std::string_view text = options.trim_edges ? trim_white_space(request.q) : request.q;
  std::string translation = fake_translate(text, lang);
  if (options.damage_time_lines) translation = damage_time_lines(translation);
  // The fault's extra_bytes of 'x' lengthen the translation, which is still sent as a normal 200
  // answer.
  if (fault && fault->kind == Fault::Kind::kHugeAnswer) translation.append(fault->extra_bytes, 'x');
  const bool transliteration = fault && fault->kind == Fault::Kind::kTransliteration;
  // For kClients5, sl=auto selects the detected-language shape of single_text_answer.
  const std::string json = request.endpoint == FakeEndpoint::kClients5
                               ? single_text_answer(translation, request.param("sl") == "auto")
                               : segments_answer(text, translation, transliteration);

  // The server compresses only for the exact type kCompressedJson, so `compress` picks that type.
  const char* const kJson = options.compress ? kCompressedJson : kPlainJson;
  response.status = 200;
  // Without a fault, or with the huge-answer or transliteration fault, the client gets an ordinary
  // 200 JSON answer.
  if (!fault || fault->kind == Fault::Kind::kHugeAnswer || transliteration) {
    response.set_content(json, kJson);
    return;
  }
  // The status stays 200 unless a case below changes it.
  switch (fault->kind) {
    case Fault::Kind::kStatus:
      answer_status(request, fault->status, response);
      break;
    // Unlike kSorryPage, the block page comes with the fault's own status.
    case Fault::Kind::kBlockPage:
      response.status = fault->status;
      response.set_content(sorry_page(), kHtml);
      break;
    // Redirects to another host's sorry page rather than to this service, with a fixed extra
    // query.
    case Fault::Kind::kSorryElsewhere: {
      const std::string location =
          "https://ipv4.google.com/sorry/IndexRedirect?continue=" +
          httplib::detail::encode_query_param("https://translate.googleapis.com" + request.path) +
          "&q=EgQKAAAB";
      response.status = 302;
      response.set_header("Location", location);
      response.set_content(moved_page(location), kHtml);
      break;
    }
    // The block page with status 200.
    case Fault::Kind::kSorryPage:
      response.set_content(sorry_page(), kHtml);
      break;
    case Fault::Kind::kEmptyBody:
      response.set_content("", kJson);
      break;
    case Fault::Kind::kHtmlPage:
      response.set_content(html_page(), kHtml);
      break;
    case Fault::Kind::kMalformedJson:
      response.set_content(malformed_answer(translation), kJson);
      break;
    case Fault::Kind::kTruncatedJson:
      response.set_content(json.substr(0, json.size() / 2), kJson);
      break;
    case Fault::Kind::kOtherShape:
      response.set_content(other_shape_answer(translation), kJson);
      break;
    // kNoText on a segments endpoint gives an answer whose element 0 is null; kNullSegments keeps
    // the rows but nulls their text; kClients5 gets an empty text for both.
    case Fault::Kind::kNoText:
    case Fault::Kind::kNullSegments:
      if (request.endpoint == FakeEndpoint::kClients5) {
        response.set_content(single_text_answer("", request.param("sl") == "auto"), kJson);
      } else if (fault->kind == Fault::Kind::kNullSegments) {
        response.set_content(null_segments_answer(text), kJson);
      } else {
        response.set_content(segments_answer("", ""), kJson);
      }
      break;
    // The provider returns false after its first call, so the server stops with half of the
    // announced body sent.
    case Fault::Kind::kDropConnection:
      // Promise the whole answer, send half, then fail: the server closes
      // the connection.
      response.set_content_provider(json.size(), kJson,
                                    [half = json.substr(0, json.size() / 2)](
                                        std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset == 0) sink.write(half.data(), half.size());
                                      return false;
                                    });
      break;
    case Fault::Kind::kHang:
    case Fault::Kind::kStallMidAnswer:
    case Fault::Kind::kHugeAnswer:
    case Fault::Kind::kTransliteration:
      break;  // handled above
  }
}

FakeTranslateService::FakeTranslateService() : FakeTranslateService(Options()) {}

FakeTranslateService::FakeTranslateService(const Options& options)
    : state_(std::make_unique<State>(options)) {
  State& state = *state_;
  // On Windows a plain server is made here and TLS is added by the front once it listens; builds
  // with neither branch throw.
  if (options.tls) {
#ifdef _WIN32
    state.server = std::make_unique<httplib::Server>();
#elif defined(CPPHTTPLIB_OPENSSL_SUPPORT)
    state.certificate.emplace();
    state.server = std::make_unique<httplib::SSLServer>(state.certificate->certificate(),
                                                        state.certificate->key());
#else
    throw std::runtime_error("fake service: this build has no TLS");
#endif
  } else {
    state.server = std::make_unique<httplib::Server>();
  }
  if (!state.server->is_valid()) throw std::runtime_error("fake service: server not valid");

  state.server->set_tcp_nodelay(true);
  // Like the real service, keep a connection for as many requests as come.
  state.server->set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
  state.server->set_keep_alive_timeout(options.keep_alive.count());
  // Handlers capture State by reference; stop() joins the listener before State is destroyed.
  state.server->Get(".*", [&state](const httplib::Request& request, httplib::Response& response) {
    state.serve(request, response, {});
  });
  // The reading handler: the server's own form parsing refuses long bodies.
  state.server->Post(".*", [&state](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& content_reader) {
    std::string body;
    // The whole body is read before serve() is called.
    content_reader([&body](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    state.serve(request, response, std::move(body));
  });

  // bind_to_any_port returns a negative value on failure.
  state.port = state.server->bind_to_any_port("127.0.0.1");
  if (state.port < 0) throw std::runtime_error("fake service: cannot bind to 127.0.0.1");
  // listen_after_bind blocks until stop(); listener_done is set whenever it returns, including
  // when it fails.
  state.listener = std::thread([&state] {
    state.server->listen_after_bind();
    state.listener_done = true;
  });
  // stop() only works once the server runs.
  while (!state.server->is_running() && !state.listener_done) {
    // Polls until the server runs or the listener has already returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Listening failed: the listener has returned, so joining it is immediate.
  if (!state.server->is_running()) {
    state.listener.join();
    throw std::runtime_error("fake service: cannot listen");
  }
#ifdef _WIN32
  // The front forwards to the bound port; afterwards `port` is the front's, so port() and
  // base_url() point at it.
  if (options.tls) {
    try {
      state.front = std::make_unique<TlsFront>(state.port);
    } catch (...) {
      // A throwing constructor runs no destructor, so the server is stopped and joined here before
      // rethrowing.
      state.server->stop();
      state.listener.join();
      throw;
    }
    state.port = state.front->port();
  }
#endif
}

// stop() may already have been called; it returns early then.
FakeTranslateService::~FakeTranslateService() { stop(); }

// Only the first call acts; later calls see stopping and return.
void FakeTranslateService::stop() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->stopping = true;
  }
  // Wakes every handler in wait_until(), hang() and hold(), which see stopping and return.
  state_->wake.notify_all();
#ifdef _WIN32
  // First, so that no client reaches the server through it any more.
  if (state_->front) state_->front->close();
#endif
  // Runs after the waiters are woken, so handlers blocked in waits can finish and the listener can
  // be joined.
  state_->server->stop();
  if (state_->listener.joinable()) state_->listener.join();
}

std::string FakeTranslateService::base_url() const { return state_->base_url(); }

int FakeTranslateService::port() const { return state_->port; }

// Empty when the service has no TLS.
std::string FakeTranslateService::certificate_der() const {
#ifdef _WIN32
  if (state_->front) return state_->front->certificate_der();
#elif defined(CPPHTTPLIB_OPENSSL_SUPPORT)
  if (state_->certificate) return state_->certificate->der();
#endif
  return {};
}

// Replaces any earlier fault for the same number; it affects only requests recorded afterwards.
void FakeTranslateService::fail_request(int number, Fault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults_by_number.insert_or_assign(number, fault);
}

void FakeTranslateService::fail_endpoint(FakeEndpoint endpoint, Fault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults_by_endpoint.insert_or_assign(endpoint, fault);
}

void FakeTranslateService::fail_host(FakeHost host, Fault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults_by_host.insert_or_assign(host, fault);
}

// Releases and latency are left as they are.
void FakeTranslateService::clear_faults() {
  std::lock_guard lock(state_->mutex);
  state_->faults_by_number.clear();
  state_->faults_by_endpoint.clear();
  state_->faults_by_host.clear();
}

// Affects requests arriving after the call, since answer_due() reads it on arrival.
void FakeTranslateService::set_latency(std::chrono::milliseconds latency) {
  std::lock_guard lock(state_->mutex);
  state_->options.latency = latency;
}

void FakeTranslateService::release_hangs() {
  {
    std::lock_guard lock(state_->mutex);
    state_->hangs_released = true;
  }
  state_->wake.notify_all();
}

// The number is stored, so releasing before the request arrives also works.
void FakeTranslateService::release(int number) {
  {
    std::lock_guard lock(state_->mutex);
    state_->released_answers.insert(number);
  }
  state_->wake.notify_all();
}

void FakeTranslateService::release_all() {
  {
    std::lock_guard lock(state_->mutex);
    state_->all_released = true;
  }
  state_->wake.notify_all();
}

int FakeTranslateService::held() const {
  std::lock_guard lock(state_->mutex);
  return state_->holding;
}

// A copy taken under the lock, consistent at the moment of the call.
std::vector<RecordedRequest> FakeTranslateService::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::size_t FakeTranslateService::request_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests.size();
}

std::size_t FakeTranslateService::request_count(FakeEndpoint endpoint) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(
      std::count_if(state_->requests.begin(), state_->requests.end(),
                    [endpoint](const RecordedRequest& r) { return r.endpoint == endpoint; }));
}

// Requests on kOther have no host and are never counted here.
std::size_t FakeTranslateService::request_count(FakeHost host) const {
  std::lock_guard lock(state_->mutex);
  return static_cast<std::size_t>(
      std::count_if(state_->requests.begin(), state_->requests.end(),
                    [host](const RecordedRequest& r) { return host_of(r.endpoint) == host; }));
}

// The number of distinct peer "address:port" pairs seen so far.
int FakeTranslateService::connections() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->connection_numbers.size());
}

int FakeTranslateService::hanging() const {
  std::lock_guard lock(state_->mutex);
  return state_->hanging;
}

}  // namespace tradutor::test
