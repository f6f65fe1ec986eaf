/*
 * Checks reason_for against a table of errors and subjects. Each mapped condition appears with the
 * subjects whose phrase it tells apart, or with more than one where the phrase must not change. An
 * unmapped number appears under every subject and under both categories, so the fallback wording
 * and its raw number are pinned down too. Every row is checked on its own, and a mismatch names
 * the error and the subject.
 */
#include "disk/system_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace tradutor {
namespace {

// Short aliases keep each row of the table on one line.
constexpr ErrorSubject kSource = ErrorSubject::kSource;
constexpr ErrorSubject kFolder = ErrorSubject::kFolder;
constexpr ErrorSubject kOutput = ErrorSubject::kOutput;

// make_error_code gives a generic_category code, so these rows exercise the portable conditions
// directly.
std::error_code error_of(std::errc condition) { return std::make_error_code(condition); }

// An error number no condition stands for, on any system.
constexpr int kUnknown = 98765;

TEST(SystemErrorsTest, EachConditionHasItsReasonForWhatWasBeingDone) {
  struct Case {
    std::error_code error;
    ErrorSubject subject;
    std::string reason;
  };
  // The io_error and not_enough_memory rows under two subjects confirm that those phrases ignore
  // the subject. The system_category row checks that the fallback prints the same number whatever
  // the category.
  const Case cases[] = {
      {error_of(std::errc::no_such_file_or_directory), kSource, "o arquivo não foi encontrado"},
      {error_of(std::errc::no_such_file_or_directory), kFolder, "a pasta não foi encontrada"},
      {error_of(std::errc::no_such_file_or_directory), kOutput, "a pasta não existe mais"},
      {error_of(std::errc::permission_denied), kSource, "sem permissão para ler o arquivo"},
      {error_of(std::errc::permission_denied), kFolder, "sem permissão para abrir a pasta"},
      {error_of(std::errc::permission_denied), kOutput, "sem permissão para gravar na pasta"},
      {error_of(std::errc::operation_not_permitted), kSource, "sem permissão para ler o arquivo"},
      {error_of(std::errc::operation_not_permitted), kFolder, "sem permissão para abrir a pasta"},
      {error_of(std::errc::operation_not_permitted), kOutput, "sem permissão para gravar na pasta"},
      {error_of(std::errc::is_a_directory), kSource, "é uma pasta, não um arquivo"},
      {error_of(std::errc::not_a_directory), kFolder, "não é uma pasta"},
      {error_of(std::errc::read_only_file_system), kOutput, "o disco é somente leitura"},
      {error_of(std::errc::no_space_on_device), kOutput, "não há espaço livre no disco"},
      {error_of(std::errc::file_too_large), kSource, "o arquivo é grande demais"},
      {error_of(std::errc::file_too_large), kOutput,
       "o arquivo traduzido é grande demais para este disco"},
      {error_of(std::errc::file_exists), kOutput, "já existe um arquivo com o nome da tradução"},
      {error_of(std::errc::filename_too_long), kOutput, "o nome do arquivo é longo demais"},
      {error_of(std::errc::io_error), kSource, "erro de leitura ou gravação no disco"},
      {error_of(std::errc::io_error), kOutput, "erro de leitura ou gravação no disco"},
      {error_of(std::errc::not_enough_memory), kSource, "não há memória suficiente"},
      {error_of(std::errc::not_enough_memory), kOutput, "não há memória suficiente"},
      // Any other error: what was being done, and the system's own number.
      {{kUnknown, std::generic_category()},
       kSource,
       "não foi possível ler o arquivo (erro do sistema 98765)"},
      {{kUnknown, std::generic_category()},
       kFolder,
       "não foi possível abrir a pasta (erro do sistema 98765)"},
      {{kUnknown, std::generic_category()},
       kOutput,
       "não foi possível gravar o arquivo traduzido (erro do sistema 98765)"},
      {{kUnknown, std::system_category()},
       kOutput,
       "não foi possível gravar o arquivo traduzido (erro do sistema 98765)"},
  };
  // EXPECT_EQ rather than ASSERT_EQ, so every mismatching row is reported in one run. The subject
  // is printed as an int because the enum has no stream operator.
  for (const Case& c : cases) {
    EXPECT_EQ(reason_for(c.error, c.subject), c.reason)
        << c.error.message() << ", subject " << static_cast<int>(c.subject);
  }
}

}  // namespace
}  // namespace tradutor
