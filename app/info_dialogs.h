// The two commands of the "Ajuda" menu. Each shows the toolkit's information
// message box (an information icon, the text and one OK button), which is
// modal: the command returns when the user closes it. Neither touches the log
// or the task counter.
#pragma once

#include <tcl.h>

#include <string_view>

#include "app/build_info.h"

namespace tradutor::app {

inline constexpr std::string_view about_text = "Aplicativo para tradução de arquivos .srt";

// The version comes from the project's version, the address from the build
// setting TRADUTOR_DOWNLOAD_URL.
inline constexpr std::string_view version_text =
    "Versão " TRADUTOR_VERSION
    "\nDesenvolvido por Ravelo Quintesso\nPara baixar, acesse: " TRADUTOR_DOWNLOAD_URL;

// Shows "Sobre" / about_text.
void sobre(Tcl_Interp* interp);
// Shows "Versão" / version_text.
void versao(Tcl_Interp* interp);

}  // namespace tradutor::app
