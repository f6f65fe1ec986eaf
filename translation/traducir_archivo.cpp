#include "translation/traducir_archivo.h"

#include <string>
#include <utility>

#include "translation/interfaces.h"
#include "translation/names.h"
#include "translation/paths.h"
#include "translation/repair.h"
#include "translation/source_forms.h"
#include "translation/subtitle_text.h"
#include "translation/text_blocks.h"

namespace tradutor {
namespace {

// Translates `texto` block by block, one request after another, puts back
// in each translation the block's own time lines and formatting tags, and
// puts each block's separator back after it.
std::string translate_text(const Context& context, Translator& translator, std::string_view texto,
                           std::string_view lang) {
  const std::vector<Block> bloques = cut_into_blocks(texto);
  if (bloques.size() > 1) context.log.append("Traduzindo o arquivo.\n");
  std::string texto_traducido;
  texto_traducido.reserve(texto.size() + texto.size() / 8);
  for (const Block& block : bloques) {
    std::string translation = translator.translate(block.text, lang);
    restore_source_forms(block.text, translation);
    texto_traducido.append(translation).append(block.separator);
  }
  return texto_traducido;
}

}  // namespace

void traducir_archivo(const Context& context, const std::filesystem::path& archivo_entrada,
                      std::string_view lang, std::string_view ext) {
  const std::unique_ptr<Translator> translator = context.make_translator();
  const FileNames names = derive_names(archivo_entrada, lang, ext);

  if (is_earlier_output(names.nombre_archivo)) {
    const std::string original = nombre_archivo_original(display_text(names.nombre_archivo));
    context.log.append("O arquivo " + original + " já foi traduzido anteriormente...\n\n");
    return;
  }
  if (context.file_system.exists(names.archivo_destino)) return;
  context.file_system.check_output(archivo_entrada, names.archivo_destino);

  std::string texto_traducido;
  {
    const SourceText source = read_source_text(context.file_system.read(archivo_entrada));
    if (!source.encoding.empty()) {
      context.log.append("O arquivo " + display_text(names.nombre_archivo) +
                         " não está em UTF-8; foi lido como " + std::string(source.encoding) +
                         ".\n");
    }
    const std::string& texto = source.text;
    texto_traducido = translate_text(context, *translator, texto, lang);
  }  // The source's text is no longer needed: free it before the repaired copy is made.
  texto_traducido = repair_punctuation(texto_traducido);
  // A stop that came during the last request: the file gets nothing.
  if (context.stop.stop_requested()) throw BatchStopped();
  context.file_system.write_new(names.archivo_destino,
                                with_line_ends(std::move(texto_traducido), kSystemLineEnd));

  context.log.append("O arquivo traduzido foi salvo como:\n" + display_text(names.output_name) +
                     "\n");
  context.log.append("\n");
  ++context.contador_tarefas;
}

}  // namespace tradutor
