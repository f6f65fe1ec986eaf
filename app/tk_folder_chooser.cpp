#include "app/tk_folder_chooser.h"

#include "app/tcl_call.h"
#include "app/tcl_text.h"

namespace tradutor::app {

std::optional<std::filesystem::path> TkFolderChooser::choose(std::string_view title) {
  const TclObj answer = call(interp_, {"tk_chooseDirectory", "-title", title});
  int length = 0;
  Tcl_GetStringFromObj(answer.get(), &length);
  if (length == 0) return std::nullopt;
  return path_of(answer.get());
}

}  // namespace tradutor::app
