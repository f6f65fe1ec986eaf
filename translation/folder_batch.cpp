#include "translation/folder_batch.h"

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "translation/interfaces.h"
#include "translation/names.h"
#include "translation/paths.h"
#include "translation/traducir_archivo.h"

namespace tradutor {
namespace {

// Runs `work`; returns the reason a user should read when it fails. A stop
// is no failure: it goes on to whoever stopped the batch.
template <typename Work>
std::optional<std::string> reason_it_failed(Work&& work) {
  try {
    work();
    return std::nullopt;
  } catch (const BatchStopped&) {
    throw;
  } catch (const Failure& failure) {
    return failure.what();
  } catch (const std::bad_alloc&) {
    return "não há memória suficiente para este arquivo";
  } catch (const std::exception&) {
    return "ocorreu um erro inesperado";
  }
}

}  // namespace

std::optional<std::filesystem::path> ask_for_folder(FolderChooser& chooser) {
  std::optional<std::filesystem::path> carpeta_origen =
      chooser.choose("Selecionar Pasta com Arquivos .srt");
  if (!carpeta_origen || carpeta_origen->empty()) return std::nullopt;
  return carpeta_origen;
}

void abrir_selecionar_pasta(const Context& context, FolderChooser& chooser) {
  if (const auto carpeta_origen = ask_for_folder(chooser)) {
    translate_folder(context, *carpeta_origen);
  }
}

void translate_folder(const Context& context, const std::filesystem::path& carpeta_origen) {
  std::vector<std::filesystem::path> entries;
  if (auto reason = reason_it_failed([&] { entries = context.file_system.list(carpeta_origen); })) {
    context.log.append("Erro ao abrir a pasta " + display_name(carpeta_origen) + ": " + *reason +
                       ".\n\n");
    return;
  }
  // What an earlier run, killed while writing, left behind. Before any file
  // is translated; whatever it meets, the batch goes on and the log is silent.
  try {
    context.file_system.remove_stale_temporaries(carpeta_origen);
  } catch (...) {
  }
  std::vector<std::filesystem::path> archivos_a_traducir;
  for (auto& name : entries) {
    if (is_subtitle(to_utf8(name))) archivos_a_traducir.push_back(std::move(name));
  }
  const std::string lang = "pt";
  const std::string ext = "srt";
  if (archivos_a_traducir.empty()) {
    context.log.append("Nenhum arquivo .srt encontrado.\n");
    return;
  }
  for (const auto& name : archivos_a_traducir) {
    if (context.stop.stop_requested()) throw BatchStopped();
    const std::filesystem::path archivo_entrada = carpeta_origen / name;
    if (auto reason =
            reason_it_failed([&] { traducir_archivo(context, archivo_entrada, lang, ext); })) {
      context.log.append("Erro ao traduzir o arquivo " + display_name(name) + ": " + *reason +
                         ".\n\n");
      return;
    }
  }
  context.log.append(std::to_string(context.contador_tarefas) +
                     " tarefas foram concluídas com sucesso.\n\n");
}

}  // namespace tradutor
