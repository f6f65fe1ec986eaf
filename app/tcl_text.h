// Text and paths across the boundary with Tcl.
//
// Tcl keeps strings in its own form of UTF-8 (a character beyond U+FFFF is
// held as a surrogate pair, a NUL as two bytes), so no bytes are ever handed
// to it or taken from it as they are: the program's UTF-8 text goes through
// Tcl's "utf-8" encoding, and paths through the encoding Tcl itself uses for
// file names (the system encoding; UTF-16 on Windows), so a folder named in
// the toolkit's dialog comes back as the very same path.
#pragma once

#include <tcl.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/tcl_obj.h"

namespace tradutor::app {

// A Tcl string holding `utf8`.
TclObj text_obj(std::string_view utf8);
// The text of `obj` as UTF-8.
std::string text_of(Tcl_Obj* obj);

// A Tcl string naming `path`, as Tcl's own file commands would name it.
TclObj path_obj(const std::filesystem::path& path);
// The path that the Tcl string `obj` names.
std::filesystem::path path_of(Tcl_Obj* obj);

}  // namespace tradutor::app
