// TclObj: one counted reference to a Tcl object, dropped when the holder
// goes. Copies share the object, each with its own reference. Only for use on
// the thread of the interpreter that made the object.
#pragma once

#include <tcl.h>

#include <utility>

namespace tradutor::app {

class TclObj {
 public:
  // Takes a reference to `obj` (not null), which may be a fresh object that
  // nobody holds yet.
  explicit TclObj(Tcl_Obj* obj) : obj_(obj) { Tcl_IncrRefCount(obj_); }
  TclObj(const TclObj& other) : TclObj(other.obj_) {}
  TclObj& operator=(const TclObj& other) {
    TclObj copy(other);
    std::swap(obj_, copy.obj_);
    return *this;
  }
  ~TclObj() { Tcl_DecrRefCount(obj_); }

  Tcl_Obj* get() const { return obj_; }

 private:
  Tcl_Obj* obj_;
};

}  // namespace tradutor::app
