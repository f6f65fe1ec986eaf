// Test helper, Windows only: finds the box that a failed start-up shows (by
// its title, app/startup_failure.h), prints its text, and closes it with its
// OK button, as a user would. Never installed.
//
//   tradutor_startup_box_closer SECONDS
//       waits up to SECONDS for the box. Exits 0 once the box is found and
//       gone, 2 when no box appeared, 3 when the box did not go when its
//       button was clicked.
//
// The box's text goes to stdout as UTF-8, so that a script can check what
// it says.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/startup_failure.h"

namespace {

// The box's own text: the static control of a message box (its id is 0xFFFF).
std::wstring text_of(HWND box) {
  const HWND label = GetDlgItem(box, 0xFFFF);
  if (label == nullptr) return {};
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
  const int size = GetWindowTextW(label, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  return text;
}

void print_utf8(const std::wstring& text) {
  if (text.empty()) return;
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  HWND box = nullptr;
  for (int waited = 0; box == nullptr && waited < seconds * 10; ++waited) {
    box = FindWindowW(nullptr, tradutor::app::kStartupFailureTitle);
    if (box == nullptr) Sleep(100);
  }
  if (box == nullptr) {
    std::fputs("No start-up failure box appeared.\n", stderr);
    return 2;
  }
  // Let the box finish drawing its text before it is read.
  Sleep(500);
  print_utf8(text_of(box));
  const HWND ok = GetDlgItem(box, IDOK);
  if (ok != nullptr) {
    PostMessageW(ok, BM_CLICK, 0, 0);
  } else {
    PostMessageW(box, WM_CLOSE, 0, 0);
  }
  for (int waited = 0; waited < 100; ++waited) {
    if (!IsWindow(box)) return 0;
    Sleep(100);
  }
  std::fputs("The start-up failure box stayed after its button was clicked.\n", stderr);
  return 3;
}
