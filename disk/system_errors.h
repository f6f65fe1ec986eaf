// Portuguese reasons for the system's errors, for the log.
#pragma once

#include <string>
#include <system_error>

namespace tradutor {

enum class ErrorSubject {
  kSource,  // reading a subtitle
  kFolder,  // listing the chosen folder
  kOutput,  // writing a translation
};

// A phrase such as "sem permissão para ler o arquivo" for `error` met while
// working on `subject`.
std::string reason_for(std::error_code error, ErrorSubject subject);

}  // namespace tradutor
