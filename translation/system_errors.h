// Portuguese reasons for the system's errors, for the log.
#pragma once

#include <string>
#include <system_error>

namespace tradutor {

enum class Alvo {
  kArquivoOrigem,   // reading a subtitle
  kPasta,           // listing the chosen folder
  kArquivoDestino,  // writing a translation
};

// A phrase such as "sem permissão para ler o arquivo" for `error` met while
// working on `alvo`.
std::string motivo(std::error_code error, Alvo alvo);

}  // namespace tradutor
