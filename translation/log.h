// Log: where the program reports to its user. The desktop program puts it on
// the window's text area; tests record it.
#pragma once

#include <string_view>

namespace tradutor {

class Log {
 public:
  virtual ~Log() = default;
  // Appends `text` (UTF-8) at the end of the log exactly as given: the caller
  // supplies its own line feeds, nothing is added.
  virtual void append(std::string_view text) = 0;
};

}  // namespace tradutor
