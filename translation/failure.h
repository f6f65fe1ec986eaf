// Failure: the one exception type of the core. Its message is a Portuguese
// phrase that tells a user what went wrong ("o arquivo não está codificado em
// UTF-8"), written to be placed after "Erro ao traduzir o arquivo X: " in the
// log. Every adapter (file system, translation client) turns its own errors
// into a Failure before they reach the core; the folder batch is the one place
// that catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace tradutor {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace tradutor
