#include "google/curl_session.h"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <new>
#include <utility>

#include "translation/characters.h"
#include "translation/interfaces.h"

namespace tradutor {
namespace {

// A current desktop browser: the service answers scripts that say what they
// are less kindly.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/138.0.0.0 Safari/537.36";

// libcurl's global state is set up once, before the first handle, and lives
// until the program ends.
void init_curl_once() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (result != CURLE_OK) throw Failure("não foi possível preparar a conexão com a internet");
}

struct Sink {
  std::string* body;
  std::size_t max_bytes;
  bool too_large = false;
  bool out_of_memory = false;
};

// Called by libcurl, so it must not throw: returning 0 makes libcurl abandon
// the transfer.
std::size_t append_to_sink(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->max_bytes) {
    sink->too_large = true;
    return 0;
  }
  try {
    sink->body->append(data, bytes);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
    return 0;
  }
  return bytes;
}

// The longest the transfer's loop sleeps at once, in milliseconds.
constexpr int kLongestPoll = 1000;

long as_long(std::chrono::milliseconds duration) { return static_cast<long>(duration.count()); }

// Whether a request's head carries the header `name` (in lower case, with
// its colon).
bool has_header(std::string_view head, std::string_view name) {
  for (std::size_t end = head.find("\r\n"); end != std::string_view::npos;
       end = head.find("\r\n", end + 2)) {
    if (starts_with_lower_ascii(head.substr(end + 2), name)) return true;
  }
  return false;
}

// libcurl's debug callback (CURLOPT_DEBUGFUNCTION), which sees every head it
// sends and receives, the tunnels' among them; it keeps only whether the
// last CONNECT carried credentials and got an answer. Called by libcurl, so
// it must not throw.
int watch_proxy_talk(CURL* /*easy*/, curl_infotype type, char* data, std::size_t size,
                     void* user) noexcept {
  auto* talk = static_cast<ProxyTalk*>(user);
  const std::string_view text(data, size);
  if (type == CURLINFO_HEADER_OUT) {
    talk->awaiting_answer = text.substr(0, 8) == "CONNECT ";
    if (talk->awaiting_answer) {
      talk->credentials_sent = has_header(text, "proxy-authorization:");
      talk->answered = false;
    }
  } else if (type == CURLINFO_HEADER_IN && talk->awaiting_answer && text.substr(0, 5) == "HTTP/") {
    talk->awaiting_answer = false;
    talk->answered = true;
  }
  return 0;
}

// A failure of the multi interface itself, which only a lack of memory or a
// misuse of it can cause: out of memory is thrown as such, anything else
// ends the transfer as a failure of its own.
CURLcode transfer_code_of(CURLMcode code) {
  if (code == CURLM_OUT_OF_MEMORY) throw std::bad_alloc();
  return code == CURLM_OK ? CURLE_OK : CURLE_FAILED_INIT;
}

// For the life of one transfer, the easy handle is in the multi handle and
// its settings for that transfer point at the caller's buffers. However the
// transfer ends (a stop throws), the handle leaves the multi
// handle, which abandons a transfer still under way, and none of those
// settings outlive it.
class Attached {
 public:
  Attached(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {}
  ~Attached() {
    if (added_) curl_multi_remove_handle(multi_, easy_);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, nullptr);
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

  CURLMcode add() {
    const CURLMcode code = curl_multi_add_handle(multi_, easy_);
    added_ = code == CURLM_OK;
    return code;
  }

 private:
  CURLM* multi_;
  CURL* easy_;
  bool added_ = false;
};

TransferFailure failure_of(CURLcode code, bool too_large) {
  if (too_large) return TransferFailure::kTooLarge;
  switch (code) {
    case CURLE_OK:
      return TransferFailure::kNone;
    case CURLE_OPERATION_TIMEDOUT:
      return TransferFailure::kTimedOut;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return TransferFailure::kNoConnection;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return TransferFailure::kUntrusted;
    case CURLE_BAD_CONTENT_ENCODING:
      return TransferFailure::kBadEncoding;
    default:
      return TransferFailure::kOther;
  }
}

}  // namespace

CurlSession::CurlSession(const CurlLimits& limits, std::stop_token stop)
    : max_answer_bytes_(limits.max_answer_bytes), stop_(std::move(stop)) {
  init_curl_once();
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) throw Failure("não foi possível preparar a conexão com a internet");
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    curl_multi_cleanup(multi);
    throw Failure("não foi possível preparar a conexão com a internet");
  }
  multi_ = multi;
  easy_ = easy;

  headers_ =
      curl_slist_append(headers_, "Content-Type: application/x-www-form-urlencoded;charset=UTF-8");
  // No "Expect: 100-continue" round trip before a long body.
  if (headers_ != nullptr) headers_ = curl_slist_append(headers_, "Expect:");
  if (headers_ == nullptr) {
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    throw Failure("não foi possível preparar a conexão com a internet");
  }

  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A transfer abandoned during its name resolution (a stop, the connect
  // time-out) leaves libcurl's resolver thread to end by itself instead of
  // waiting for it: on a network whose name server is slow or gone, that wait
  // lasts as long as the system's resolver takes, and a stop would wait too.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers_);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
  // Trust what Windows trusts: its own certificate store. Revocation is
  // checked where it can be: a revocation server that cannot be reached
  // (a firewall, an antivirus that inspects TLS) must not fail every
  // request, while a certificate known to be revoked still fails.
  curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS,
                   static_cast<long>(CURLSSLOPT_NATIVE_CA | CURLSSLOPT_REVOKE_BEST_EFFORT));
  // The same for an https:// proxy's own certificate.
  curl_easy_setopt(easy, CURLOPT_PROXY_SSL_OPTIONS,
                   static_cast<long>(CURLSSLOPT_NATIVE_CA | CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
  // Until a route is set: the environment's proxy, with whatever its
  // address's credentials answer; this computer's own names never through it.
  // A proxy, whichever, is always asked for a tunnel.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, kLoopbackNames);
  curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, as_long(limits.connect_timeout));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, as_long(limits.request_timeout));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_time.count()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &append_to_sink);
  // Nothing is printed: the debug callback takes what libcurl would say.
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &watch_proxy_talk);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &proxy_talk_);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
}

void CurlSession::use_route(const ProxyRoute& route) {
  CURL* easy = static_cast<CURL*>(easy_);
  route_ = route;
  // Unset, libcurl reads the environment; "" is no proxy at all.
  curl_easy_setopt(
      easy, CURLOPT_PROXY,
      route.source == ProxyRoute::Source::kEnvironment ? nullptr : route.proxy.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, route.no_proxy.c_str());
  if (route.with_credentials) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD, nullptr);
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_ANY));
  } else {
    // An empty user and password: the logged-on user's own credentials.
    curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD, ":");
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH,
                     static_cast<unsigned long>(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
  }
}

CurlSession::~CurlSession() {
  // The easy handle is never left in the multi handle (see Attached).
  curl_easy_cleanup(static_cast<CURL*>(easy_));
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
  curl_slist_free_all(headers_);
}

int CurlSession::perform() {
  auto* multi = static_cast<CURLM*>(multi_);
  auto* easy = static_cast<CURL*>(easy_);
  // A stop, from whichever thread asks for it, wakes the poll below.
  const std::stop_callback wake(stop_, [multi]() noexcept { curl_multi_wakeup(multi); });
  for (;;) {
    if (stop_.stop_requested()) throw BatchStopped();
    int running = 0;
    if (const CURLcode code = transfer_code_of(curl_multi_perform(multi, &running));
        code != CURLE_OK) {
      return code;
    }
    if (running == 0) break;
    // libcurl shortens the wait to its own next time-out.
    if (const CURLcode code =
            transfer_code_of(curl_multi_poll(multi, nullptr, 0, kLongestPoll, nullptr));
        code != CURLE_OK) {
      return code;
    }
  }
  int queued = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) return message->data.result;
  }
  return CURLE_FAILED_INIT;  // libcurl said the transfer ended but not how
}

HttpExchange CurlSession::post_form(const std::string& url, std::string_view form_body) {
  HttpExchange exchange = post_once(url, form_body);
  // A proxy that closes the connection after its 407 without saying it
  // would: libcurl 7.88 sends the credentials on the closed connection, and
  // gives up. They go once more on a new connection, allowing only the
  // methods the 407 named: Basic alone, libcurl sends with the first
  // request.
  if (exchange.failure == TransferFailure::kNoConnection && exchange.proxy_status == 407 &&
      proxy_talk_.credentials_sent && !proxy_talk_.answered) {
    CURL* easy = static_cast<CURL*>(easy_);
    long methods = 0;
    if (curl_easy_getinfo(easy, CURLINFO_PROXYAUTH_AVAIL, &methods) == CURLE_OK && methods != 0) {
      curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<unsigned long>(methods));
    }
    const struct FreshConnection {
      CURL* easy;
      explicit FreshConnection(CURL* handle) : easy(handle) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
      }
      ~FreshConnection() { curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 0L); }
      FreshConnection(const FreshConnection&) = delete;
      FreshConnection& operator=(const FreshConnection&) = delete;
    } fresh(easy);
    exchange = post_once(url, form_body);
  }
  return exchange;
}

HttpExchange CurlSession::post_once(const std::string& url, std::string_view form_body) {
  CURL* easy = static_cast<CURL*>(easy_);
  proxy_talk_ = ProxyTalk{};
  HttpExchange exchange;
  Sink sink{&exchange.body, max_answer_bytes_};
  char error[CURL_ERROR_SIZE] = {};

  CURLcode code = CURLE_OK;
  {
    Attached attached(static_cast<CURLM*>(multi_), easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form_body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, form_body.data());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    code = transfer_code_of(attached.add());
    if (code == CURLE_OK) code = static_cast<CURLcode>(perform());
  }

  if (sink.out_of_memory) throw std::bad_alloc();
  exchange.failure = failure_of(code, sink.too_large);
  if (code != CURLE_OK) {
    exchange.failure_detail = "erro " + std::to_string(static_cast<int>(code)) + " da libcurl: " +
                              (error[0] != '\0' ? error : curl_easy_strerror(code));
  }
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &exchange.status);
  curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &exchange.proxy_status);
  exchange.proxy = route_.shown;
  exchange.proxy_with_credentials = route_.with_credentials;
  exchange.proxy_answered_credentials = proxy_talk_.credentials_sent && proxy_talk_.answered;
  if (!exchange.proxy.empty()) {
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    const bool network = exchange.failure == TransferFailure::kNoConnection ||
                         exchange.failure == TransferFailure::kTimedOut;
    // With a proxy, libcurl connects to nothing else: a connection that
    // failed was the proxy's, and so was a new one that got no answer to its
    // CONNECT. A time-out on no new connection is the proxy's only if no
    // tunnel through it was open to be used again.
    const bool answered_before = proxies_that_answered_.count(exchange.proxy) != 0;
    exchange.proxy_failed =
        network && exchange.proxy_status == 0 &&
        (code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT || connects > 0 ||
         (code == CURLE_OPERATION_TIMEDOUT && !answered_before));
    if (exchange.proxy_status >= 200 && exchange.proxy_status < 300) {
      proxies_that_answered_.insert(exchange.proxy);
    }
  }
  const char* redirect = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK &&
      redirect != nullptr) {
    exchange.redirect_to = redirect;
  }
  return exchange;
}

std::string CurlSession::escape(std::string_view text) {
  // libcurl takes the length as an int and reads up to a NUL when it is 0.
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    throw Failure("o texto é longo demais para o serviço de tradução");
  }
  const std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(static_cast<CURL*>(easy_), text.data(), static_cast<int>(text.size())),
      &curl_free);
  if (escaped == nullptr)
    throw Failure("não há memória suficiente para falar com o serviço de tradução");
  return std::string(escaped.get());
}

}  // namespace tradutor
