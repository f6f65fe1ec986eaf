// ScriptedTranslator: a deterministic stand-in for the translation service.
// Every client it makes shares one Script, which records each text it was
// given (across clients, in order) and can fail on the Nth request.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translation/interfaces.h"

namespace tradutor::test {

struct Script {
  // How a text is "translated"; the identity by default.
  std::function<std::string(std::string_view)> transform = [](std::string_view text) {
    return std::string(text);
  };
  // When set, the request with this 1-based number (counted over all
  // clients) throws Failure with `failure_reason`.
  std::optional<int> fail_on_request;
  std::string failure_reason = "o serviço de tradução falhou";
  // When set, the request with this number throws BatchStopped instead, as
  // the real client does when the batch's stop is asked for while it waits.
  std::optional<int> stop_on_request;

  // What happened.
  std::vector<std::string> requests;
  std::vector<std::string> langs;
  int clients_made = 0;

  // The factory to put in a Context.
  TranslatorFactory factory();
};

// Upper-cases ASCII letters: a visible, length-keeping "translation".
std::string upper_ascii(std::string_view text);

}  // namespace tradutor::test
