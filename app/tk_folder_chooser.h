// TkFolderChooser: the toolkit's folder dialog (tk_chooseDirectory), given a
// title and nothing else, so it opens wherever the toolkit chooses. An empty
// answer is the user's cancel.
#pragma once

#include <tcl.h>

#include "translation/interfaces.h"

namespace tradutor::app {

class TkFolderChooser : public FolderChooser {
 public:
  explicit TkFolderChooser(Tcl_Interp* interp) : interp_(interp) {}

  std::optional<std::filesystem::path> choose(std::string_view title) override;

 private:
  Tcl_Interp* interp_;
};

}  // namespace tradutor::app
