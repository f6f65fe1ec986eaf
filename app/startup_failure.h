// Windows only: the program there has no console, so a start that fails
// says why in a message box.
#pragma once

#include <string_view>

namespace tradutor::app {

// The box's title, by which the tests find it.
inline constexpr const wchar_t* kStartupFailureTitle =
    L"Tradução de Arquivos .srt: erro ao iniciar";

// Shows `message` (what happened, UTF-8) with what to do about it and
// `detail` (the toolkit's own words, UTF-8), and waits until the user closes
// the box.
void show_startup_failure(std::string_view message, std::string_view detail);

}  // namespace tradutor::app
