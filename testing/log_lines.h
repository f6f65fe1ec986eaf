// The batch's fixed log lines, as the tests expect them.
#pragma once

#include <string>
#include <string_view>

namespace tradutor::test {

// After an output has been written, the first append: its line and its name.
inline std::string saved_line(std::string_view output_name) {
  return "O arquivo traduzido foi salvo como:\n" + std::string(output_name) + "\n";
}

// After an output has been written: its line, its name and an empty line.
inline std::string saved_lines(std::string_view output_name) {
  return saved_line(output_name) + "\n";
}

// The end of a batch that reached its end.
inline std::string summary_line(int contador_tarefas) {
  return std::to_string(contador_tarefas) + " tarefas foram concluídas com sucesso.\n\n";
}

// The one line of a batch that ended at the failing file `name`.
inline std::string failure_line(std::string_view name, std::string_view reason) {
  return "Erro ao traduzir o arquivo " + std::string(name) + ": " + std::string(reason) + ".\n\n";
}

}  // namespace tradutor::test
