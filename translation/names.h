// The names a translation derives from its source's path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tradutor {

struct FileNames {
  std::string nombre_archivo;                // last component of the source, UTF-8
  std::string nombre_archivo_sin_extension;  // nombre_archivo without its extension
  std::string output_name;                   // "{stem}.{lang}.{ext}", UTF-8
  std::filesystem::path carpeta_destino;     // the source's folder
  std::filesystem::path archivo_destino;     // output_name in that folder
};

FileNames derive_names(const std::filesystem::path& archivo_entrada, std::string_view lang,
                       std::string_view ext);

// `name` without its extension: the text from its last dot on, when some
// character before that dot is not a dot ("a.b.srt" -> "a.b", ".srt" -> ".srt").
std::string without_extension(std::string_view name);

// Whether `name` is an earlier output: it ends in ".pt.srt", letter case exact.
bool is_earlier_output(std::string_view name);

// The source an earlier output came from: every ".pt.srt" in `name` becomes ".srt".
std::string nombre_archivo_original(std::string_view name);

// Whether an entry of a chosen folder is a subtitle to translate: its name,
// in lower case, ends in ".srt".
bool is_subtitle(std::string_view name);

}  // namespace tradutor
