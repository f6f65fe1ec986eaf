// CurlSession: one libcurl easy handle used for a series of HTTP POSTs, one
// after another, so that they share one kept-alive connection per host.
//
// It is the only place that talks to libcurl. It reports what happened as a
// value (HttpExchange) and leaves judging it to its caller. Redirects are
// never followed: a redirect comes back as it is, with its target. Peer and
// host name checks of certificates are always on; nothing can turn them off.
// A transfer runs through libcurl's multi interface, so that a stop asked
// for while it is under way (name resolution, connecting, TLS, sending,
// receiving) wakes it at once and abandons it.
// Not copyable; not for use from two threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "google/proxy_choice.h"

struct curl_slist;

namespace tradutor {

struct CurlLimits {
  std::chrono::milliseconds connect_timeout;
  // For each whole request, from connecting to the answer's last byte.
  std::chrono::milliseconds request_timeout;
  // A transfer that moves no byte for this long is abandoned (libcurl counts
  // it in whole seconds).
  std::chrono::seconds stall_time;
  // An answer longer than this is abandoned (TransferFailure::kTooLarge).
  std::size_t max_answer_bytes;
};

// How a transfer failed, in terms that do not depend on the HTTP library.
enum class TransferFailure {
  kNone,          // the whole answer arrived (whatever its status)
  kTimedOut,      // no answer, or not all of it, in time
  kNoConnection,  // no name resolution, no connection, TLS refused, connection lost
  kUntrusted,     // the peer's certificate could not be verified
  kTooLarge,      // the answer passed the limit and was abandoned
  kBadEncoding,   // the answer's transfer compression could not be decoded
  kOther,         // anything else; `failure_detail` says what
};

struct HttpExchange {
  TransferFailure failure = TransferFailure::kNone;
  // The library's own code and description of a failure ("erro 7 da libcurl:
  // ..."), the description in English; for diagnostics only.
  std::string failure_detail;
  // The answer's HTTP status; 0 when none arrived.
  long status = 0;
  // Where a redirect points, as an absolute address; empty otherwise.
  std::string redirect_to;
  // The answer's body, decoded from any transfer compression.
  std::string body;
  // The proxy the transfer went through, as a user may be shown it
  // (ProxyRoute::shown); empty when none surely was.
  std::string proxy;
  // Whether that proxy's address carries credentials of its own.
  bool proxy_with_credentials = false;
  // Whether the proxy's last answer to the tunnel's CONNECT (a 407, when
  // proxy_status says so) answered one that carried credentials: they were
  // sent, and are what it refused.
  bool proxy_answered_credentials = false;
  // The proxy's answer to the tunnel's CONNECT; 0 when none came (also on
  // a tunnel kept alive from an earlier request).
  long proxy_status = 0;
  // Whether the way failed at the proxy: not reached, or no answer to the
  // tunnel's CONNECT.
  bool proxy_failed = false;
};

// The tunnels' requests (CONNECT) of one transfer, as far as who the user is
// goes.
struct ProxyTalk {
  // The last CONNECT carried credentials (a Proxy-Authorization header).
  bool credentials_sent = false;
  // An answer to the last CONNECT came.
  bool answered = false;
  // The last head sent was a CONNECT, whose answer has not come yet.
  bool awaiting_answer = false;
};

class CurlSession {
 public:
  // Once `stop` is asked for, a transfer under way is abandoned and
  // post_form() throws BatchStopped. Throws Failure when libcurl cannot make
  // its handles.
  explicit CurlSession(const CurlLimits& limits, std::stop_token stop = {});
  ~CurlSession();
  CurlSession(const CurlSession&) = delete;
  CurlSession& operator=(const CurlSession&) = delete;

  // POSTs `form_body` (already encoded) as application/x-www-form-urlencoded
  // UTF-8 to `url`, with a desktop browser's User-Agent. Never throws for a
  // network or HTTP failure: they are in the result. Throws std::bad_alloc
  // when the answer does not fit in memory, and BatchStopped on a stop.
  HttpExchange post_form(const std::string& url, std::string_view form_body);

  // The proxy for the next requests, until another is set (at first the
  // environment's, this computer's own names never through it). A proxy is
  // always asked for a tunnel. Without credentials in its address, a proxy
  // that asks who the user is gets the logged-on user's own login
  // (Negotiate or NTLM, through SSPI on Windows); with them, whatever it
  // asks for (Basic included). A proxy that closes the connection after its
  // 407 without saying it would gets them on a new connection, only the
  // methods it named allowed from then on (Basic alone goes with the first
  // request of each connection), until another route is set.
  void use_route(const ProxyRoute& route);

  // `text` percent-encoded for a URL or form: every byte but the letters and
  // digits of ASCII and "-._~" becomes "%XX".
  std::string escape(std::string_view text);

 private:
  // One POST, as post_form() describes it.
  HttpExchange post_once(const std::string& url, std::string_view form_body);
  // Runs the transfer set up on easy_ to its end; its result code.
  int perform();

  void* multi_ = nullptr;          // the CURLM handle; owned. Holds the kept-alive connections.
  void* easy_ = nullptr;           // the CURL handle; owned
  curl_slist* headers_ = nullptr;  // owned
  std::size_t max_answer_bytes_;
  std::stop_token stop_;
  ProxyRoute route_;  // the last set; what the exchanges report
  // What the transfer under way, or the last, said to its proxy about who
  // the user is, as libcurl's debug callback shows it.
  ProxyTalk proxy_talk_;
  // The proxies (as shown) that opened a tunnel in this session, which may
  // still be kept alive.
  std::set<std::string> proxies_that_answered_;
};

}  // namespace tradutor
