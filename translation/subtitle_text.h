// The text of a subtitle file as it is read and as it is written.
#pragma once

#include <string>
#include <string_view>

namespace tradutor {

// The line end of the system the program runs on.
#ifdef _WIN32
inline constexpr std::string_view kFinDeLineaDoSistema = "\r\n";
#else
inline constexpr std::string_view kFinDeLineaDoSistema = "\n";
#endif

// Turns a file's bytes into its text: they must be valid UTF-8 (else throws
// Failure), and each CR LF pair or lone CR becomes one line feed. A byte-order
// mark is kept as the text's first character. One pass, in place.
std::string leer_texto_utf8(std::string bytes);

// The bytes to write for `text`: each line feed becomes `fin_de_linea`.
std::string con_fines_de_linea(std::string text, std::string_view fin_de_linea);

}  // namespace tradutor
