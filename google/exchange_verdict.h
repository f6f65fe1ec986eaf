// What one exchange with a translation endpoint means for the client's walk
// over the endpoints: a translation, an answer that is none (give way to the
// next endpoint), a server error (worth one more try on the same endpoint), a
// failure of the network (worth a few more tries, then the request fails) or
// a failure that no other try would mend.
#pragma once

#include <string>

#include "google/curl_session.h"
#include "google/google_answer.h"

namespace tradutor {

struct Verdict {
  // The kinds of answer that are no translation are in the order in which
  // they tell the user more: when every endpoint gave one, the request fails
  // with the reason of the highest kind seen.
  enum class Kind {
    kTranslation,
    kInvalid,         // an answer that is no translation (garbage with status 200, one
                      // with no text, an unexpected redirect, an answer past the size
                      // limit): give way
    kRefused,         // a status 4xx or past 599: give way
    kServerError,     // a status 5xx without the block page: try again, then give way
    kBlocked,         // the service refuses this computer for now: give way
    kNetworkFailure,  // no answer came through the network: try again, then fail
    kFailed,          // fail at once (a certificate that cannot be trusted)
  };
  Kind kind;
  // kTranslation: the translation. Every other kind: the reason, a
  // Portuguese phrase for the log.
  std::string text;
};

// Judges `exchange`, whose answer should have the shape `shape`.
//  - through a proxy: a 407 to the tunnel fails at once (no other try would
//    have the password); a proxy not reached, or silent, is a network
//    failure whose reason names it;
//  - blocked: status 429 or 403; a redirect to a /sorry/ page on any host;
//    the service's "Sorry..." page with any status;
//  - translation: status 200 with an answer of the expected shape;
//  - server error: status 5xx otherwise;
//  - refused: status 4xx otherwise, or 600 and over;
//  - invalid: another status 2xx, or 200 with anything else (an empty body, HTML, JSON of
//    another shape, the right shape with no text), another redirect, an answer too large
//    or undecodable;
//  - network failure: a time-out, no connection or a dropped one;
//  - failed: an untrusted certificate, or a failure of the transfer itself.
Verdict judge_exchange(const HttpExchange& exchange, AnswerShape shape);

// The reason when every endpoint refused this computer.
extern const char* const kAllBlockedReason;

}  // namespace tradutor
