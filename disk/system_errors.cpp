/*
 * Turns a std::error_code into a short Portuguese phrase for the log. The phrase is chosen by the
 * error's portable condition and by whether a subtitle was being read, a folder listed or a
 * translation written. fail throws that phrase as a Failure. last_errno wraps the current errno so
 * the C runtime's errors take the same path.
 */
#include "disk/system_errors.h"

#include <cerrno>

#include "translation/interfaces.h"

namespace tradutor {

std::string reason_for(std::error_code error, ErrorSubject subject) {
  // For a system_category code, default_error_condition maps it to the matching std::errc where
  // one exists, so the comparisons below match a system's own error numbers as well as generic
  // ones.
  const std::error_condition condition = error.default_error_condition();
  // Only kSource sets reading and only kFolder sets folder, so kOutput always takes the last
  // branch of each choice.
  const bool reading = subject == ErrorSubject::kSource;
  const bool folder = subject == ErrorSubject::kFolder;
  if (condition == std::errc::no_such_file_or_directory) {
    return folder ? "a pasta não foi encontrada"
                  : (reading ? "o arquivo não foi encontrado" : "a pasta não existe mais");
  }
  if (condition == std::errc::permission_denied ||
      condition == std::errc::operation_not_permitted) {
    if (folder) return "sem permissão para abrir a pasta";
    return reading ? "sem permissão para ler o arquivo" : "sem permissão para gravar na pasta";
  }
  if (condition == std::errc::is_a_directory) return "é uma pasta, não um arquivo";
  if (condition == std::errc::not_a_directory) return "não é uma pasta";
  if (condition == std::errc::read_only_file_system) return "o disco é somente leitura";
  if (condition == std::errc::no_space_on_device) return "não há espaço livre no disco";
  if (condition == std::errc::file_too_large) {
    return reading ? "o arquivo é grande demais"
                   : "o arquivo traduzido é grande demais para este disco";
  }
  if (condition == std::errc::file_exists) return "já existe um arquivo com o nome da tradução";
  if (condition == std::errc::filename_too_long) return "o nome do arquivo é longo demais";
  if (condition == std::errc::io_error) return "erro de leitura ou gravação no disco";
  if (condition == std::errc::not_enough_memory) return "não há memória suficiente";
  // Any unmatched error keeps its raw number, whatever its category: value 98765 yields "(erro do
  // sistema 98765)".
  const std::string code = std::to_string(error.value());
  if (folder) return "não foi possível abrir a pasta (erro do sistema " + code + ")";
  return reading ? "não foi possível ler o arquivo (erro do sistema " + code + ")"
                 : "não foi possível gravar o arquivo traduzido (erro do sistema " + code + ")";
}

void fail(std::error_code error, ErrorSubject subject) {
  throw Failure(reason_for(error, subject));
}

// Reads errno at the moment of the call, so it must come right after the failing C call, before
// anything else can change errno.
std::error_code last_errno() { return {errno, std::generic_category()}; }

}  // namespace tradutor
