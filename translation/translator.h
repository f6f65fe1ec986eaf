// Translator: a client of the online translation service. One is made for
// each file and serves all of that file's requests, one after another.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tradutor {

class Translator {
 public:
  virtual ~Translator() = default;
  // Returns the translation of `text` (UTF-8, any source language) into the
  // language whose ISO 639-1 code is `lang`. Throws Failure, with a reason a
  // user can read, when the service cannot give one.
  virtual std::string translate(std::string_view text, std::string_view lang) = 0;
};

// Makes a new client; called once per file.
using TranslatorFactory = std::function<std::unique_ptr<Translator>()>;

}  // namespace tradutor
