// Portuguese reasons for the system's errors, for the log, and the Failure
// that carries one out of the disk's code.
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

// Throws Failure with reason_for(error, subject).
[[noreturn]] void fail(std::error_code error, ErrorSubject subject);

// errno, as the error a C runtime call has just left there.
std::error_code last_errno();

}  // namespace tradutor
