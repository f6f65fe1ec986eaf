#include "translation/names.h"

#include "translation/characters.h"
#include "translation/paths.h"
#include "translation/replace_all.h"

namespace tradutor {

std::string without_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(name);
  const bool only_dots_before =
      name.substr(0, dot).find_first_not_of('.') == std::string_view::npos;
  if (only_dots_before) return std::string(name);
  return std::string(name.substr(0, dot));
}

bool is_earlier_output(std::string_view name) { return name.ends_with(".pt.srt"); }

std::string nombre_archivo_original(std::string_view name) {
  return replace_all(name, ".pt.srt", ".srt");
}

bool is_subtitle(std::string_view name) {
  // Only ASCII letters lower-case to 's', 'r' and 't', so comparing the last
  // four bytes case-insensitively is exactly the lower-case test.
  constexpr std::string_view kSuffix = ".srt";
  if (name.size() < kSuffix.size()) return false;
  return starts_with_lower_ascii(name.substr(name.size() - kSuffix.size()), kSuffix);
}

FileNames derive_names(const std::filesystem::path& archivo_entrada, std::string_view lang,
                       std::string_view ext) {
  FileNames names;
  names.nombre_archivo = to_utf8(archivo_entrada.filename());
  names.nombre_archivo_sin_extension = without_extension(names.nombre_archivo);
  names.output_name = names.nombre_archivo_sin_extension;
  names.output_name.append(".").append(lang).append(".").append(ext);
  names.carpeta_destino = archivo_entrada.parent_path();
  names.archivo_destino = names.carpeta_destino / from_utf8(names.output_name);
  return names;
}

}  // namespace tradutor
