#include "testing/scripted_translator.h"

#include "translation/interfaces.h"

namespace tradutor::test {
namespace {

class ScriptedTranslator : public Translator {
 public:
  explicit ScriptedTranslator(Script& script) : script_(script) {}

  std::string translate(std::string_view text, std::string_view lang) override {
    script_.requests.emplace_back(text);
    script_.langs.emplace_back(lang);
    const int number = static_cast<int>(script_.requests.size());
    if (script_.stop_on_request && number == *script_.stop_on_request) throw BatchStopped();
    if (script_.fail_on_request && number == *script_.fail_on_request) {
      throw Failure(script_.failure_reason);
    }
    return script_.transform(text);
  }

 private:
  Script& script_;
};

}  // namespace

TranslatorFactory Script::factory() {
  return [this]() -> std::unique_ptr<Translator> {
    ++clients_made;
    return std::make_unique<ScriptedTranslator>(*this);
  };
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace tradutor::test
