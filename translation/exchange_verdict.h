// What one exchange with a translation endpoint means for the client: a
// translation, a block (move on to the next endpoint), a transient failure
// (worth another try after a pause) or a failure (give up at once).
#pragma once

#include <string>

#include "translation/curl_session.h"
#include "translation/google_answer.h"

namespace tradutor {

struct Verdict {
  enum class Kind { kTranslation, kBlocked, kTransient, kFailed };
  Kind kind;
  // kTranslation: the translation. kTransient and kFailed: the reason, a
  // Portuguese phrase for the log, to report when no more tries are left.
  // kBlocked: empty.
  std::string text;
};

// Judges `exchange`, whose answer should have the shape `shape`.
//  - blocked: status 429 or 403; a redirect to a /sorry/ page; the service's
//    "Sorry..." page with any status;
//  - transient: a time-out, no connection or a dropped one, status 5xx;
//  - translation: status 200 with an answer of the expected shape;
//  - failed: everything else (garbage with status 200 included).
Verdict judge_exchange(const HttpExchange& exchange, AnswerShape shape);

}  // namespace tradutor
