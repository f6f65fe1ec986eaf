// The folder batch: every entry of a folder whose name ends in ".srt" (in any
// letter case) is handed to traducir_archivo, in listing order, and the batch
// ends with a summary line. A failure ends the batch at the failing file with
// one line in the log that names the file and the reason. Before any file is
// translated, the temporary files that a killed run left in the folder are
// swept, silently. A stop (the program is being closed: Context::stop, or a
// BatchStopped from the client) leaves the batch at once, by BatchStopped,
// with no line and no output for the file under way.
#pragma once

#include <filesystem>
#include <optional>

#include "translation/interfaces.h"

namespace tradutor {

// The command behind "Escolher Pasta": asks for a folder and, if one is
// chosen, runs translate_folder on it.
void abrir_selecionar_pasta(const Context& context, FolderChooser& chooser);

// Its first half: the folder dialog, titled as the command says. Nothing
// when the user chose no folder.
std::optional<std::filesystem::path> ask_for_folder(FolderChooser& chooser);

// Lists `carpeta_origen` once, sweeps its stale temporary files and
// translates its subtitle files.
void translate_folder(const Context& context, const std::filesystem::path& carpeta_origen);

}  // namespace tradutor
