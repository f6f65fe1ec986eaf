// Calling Tcl with data. Every word of a command is its own Tcl object, so a
// text is only ever a value: a file named "[exec rm -rf ~].srt" is shown,
// never run. No script is ever built from text.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "app/tcl_obj.h"
#include "app/tcl_text.h"

namespace tradutor::app {

// A Tcl command that failed; what() is Tcl's error message.
class TclError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One word of a command: a UTF-8 text, a number or an object.
class Word {
 public:
  Word(const char* utf8) : obj_(text_obj(utf8)) {}         // NOLINT: implicit
  Word(std::string_view utf8) : obj_(text_obj(utf8)) {}    // NOLINT: implicit
  Word(const std::string& utf8) : obj_(text_obj(utf8)) {}  // NOLINT: implicit
  Word(int number) : obj_(Tcl_NewIntObj(number)) {}        // NOLINT: implicit
  Word(TclObj obj) : obj_(std::move(obj)) {}               // NOLINT: implicit

  Tcl_Obj* get() const { return obj_.get(); }

 private:
  TclObj obj_;
};

// Runs the command made of `words` at global level and returns its result.
// Throws TclError when the command fails.
TclObj call(Tcl_Interp* interp, std::initializer_list<Word> words);

// A Tcl list of `words`, for option values that are lists (a font, a
// scroll command).
TclObj list_obj(std::initializer_list<Word> words);

}  // namespace tradutor::app
