// IdentityTranslator: a client that "translates" a text into itself, with
// no service behind it, so that a run measures only the program's own work.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "translation/interfaces.h"

namespace tradutor::test {

class IdentityTranslator : public Translator {
 public:
  std::string translate(std::string_view text, std::string_view /*lang*/) override {
    return std::string(text);
  }
};

inline TranslatorFactory identity_translator_factory() {
  return [] { return std::make_unique<IdentityTranslator>(); };
}

// A log that keeps nothing.
class NullLog : public Log {
 public:
  void append(std::string_view /*text*/) override {}
};

}  // namespace tradutor::test
