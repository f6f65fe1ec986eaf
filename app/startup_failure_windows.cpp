#include <windows.h>

#include <string>

#include "app/startup_failure.h"

namespace tradutor::app {
namespace {

// UTF-8 to UTF-16 by the system; a byte that is not UTF-8 becomes U+FFFD.
std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace

void show_startup_failure(std::string_view message, std::string_view detail) {
  std::string text(message);
  text +=
      "\n\nAbra o programa pelo seu atalho no menu Iniciar. Se o erro continuar, instale o "
      "programa novamente: alguns dos seus arquivos estão faltando ou danificados (um antivírus "
      "pode tê-los posto em quarentena).";
  if (!detail.empty()) text.append("\n\nDetalhe: ").append(detail);
  MessageBoxW(nullptr, wide(text).c_str(), kStartupFailureTitle,
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tradutor::app
