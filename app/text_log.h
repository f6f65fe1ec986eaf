// TextLog: the program's Log on a Tk text widget. Each text is inserted at
// the widget's end exactly as given. The view is never moved and the widget
// stays editable, so text the user types stays where it was typed and later
// lines still go at the end.
#pragma once

#include <tcl.h>

#include <string>
#include <string_view>

#include "translation/interfaces.h"

namespace tradutor::app {

class TextLog : public Log {
 public:
  // `widget`: the path of a text widget of `interp`. Appending throws
  // TclError once the widget is gone.
  TextLog(Tcl_Interp* interp, std::string widget) : interp_(interp), widget_(std::move(widget)) {}

  void append(std::string_view text) override;

 private:
  Tcl_Interp* interp_;
  std::string widget_;
};

}  // namespace tradutor::app
