#include "app/text_log.h"

#include "app/tcl_call.h"

namespace tradutor::app {

void TextLog::append(std::string_view text) { call(interp_, {widget_, "insert", "end", text}); }

}  // namespace tradutor::app
