#include "app/tcl_call.h"

#include <vector>

namespace tradutor::app {
namespace {

std::vector<Tcl_Obj*> objects(std::initializer_list<Word> words) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  for (const Word& word : words) objv.push_back(word.get());
  return objv;
}

}  // namespace

TclObj call(Tcl_Interp* interp, std::initializer_list<Word> words) {
  const std::vector<Tcl_Obj*> objv = objects(words);
  if (Tcl_EvalObjv(interp, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL) != TCL_OK) {
    throw TclError(text_of(Tcl_GetObjResult(interp)));
  }
  return TclObj(Tcl_GetObjResult(interp));
}

TclObj list_obj(std::initializer_list<Word> words) {
  const std::vector<Tcl_Obj*> objv = objects(words);
  return TclObj(Tcl_NewListObj(static_cast<int>(objv.size()), objv.data()));
}

}  // namespace tradutor::app
