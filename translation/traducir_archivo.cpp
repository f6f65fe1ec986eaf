#include "translation/traducir_archivo.h"

#include <string>
#include <utility>

#include "translation/names.h"
#include "translation/paths.h"
#include "translation/repair.h"
#include "translation/source_forms.h"
#include "translation/subtitle_text.h"
#include "translation/text_blocks.h"

namespace tradutor {
namespace {

// Translates `texto` block by block, one request after another, puts back
// in each translation the block's own time lines and formatting tags, puts
// each block's separator back after it, and repairs the time lines as the
// translations arrive (so the translated text is built only once).
std::string traducir_texto(const Context& context, Translator& translator, std::string_view texto,
                           std::string_view lang) {
  const std::vector<Bloque> bloques = cortar_en_bloques(texto);
  if (bloques.size() > 1) context.log.append("Traduzindo o arquivo.\n");
  PunctuationRepair texto_traducido(texto.size() + texto.size() / 8);
  for (const Bloque& bloque : bloques) {
    std::string traduccion = translator.translate(bloque.texto, lang);
    restore_source_forms(bloque.texto, traduccion);
    texto_traducido.append(traduccion);
    texto_traducido.append(bloque.separador);
  }
  return std::move(texto_traducido).finish();
}

}  // namespace

void traducir_archivo(const Context& context, const std::filesystem::path& archivo_entrada,
                      std::string_view lang, std::string_view ext) {
  const std::unique_ptr<Translator> translator = context.make_translator();
  const NomesDoArquivo nomes = derivar_nomes(archivo_entrada, lang, ext);

  if (es_salida_anterior(nomes.nombre_archivo)) {
    const std::string original = nombre_archivo_original(display_text(nomes.nombre_archivo));
    context.log.append("O arquivo " + original + " já foi traduzido anteriormente...\n\n");
    return;
  }
  if (context.file_system.exists(nomes.archivo_destino)) return;

  std::string texto_traducido;
  {
    const std::string texto = leer_texto_utf8(context.file_system.read(archivo_entrada));
    texto_traducido = traducir_texto(context, *translator, texto, lang);
  }  // The source's text is no longer needed: free it before the output is made.
  context.file_system.write_new(
      nomes.archivo_destino, con_fines_de_linea(std::move(texto_traducido), kFinDeLineaDoSistema));

  std::string salvo = "O arquivo traduzido foi salvo como:\n";
  salvo.append(display_text(nomes.nombre_archivo_sin_extension));
  salvo.append(".").append(lang).append(".").append(ext).append("\n");
  context.log.append(salvo);
  context.log.append("\n");
  ++context.contador_tarefas;
}

}  // namespace tradutor
