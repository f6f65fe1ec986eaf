#include "testing/embedded_files.h"

#include <algorithm>
#include <stdexcept>

namespace tradutor::test {

std::string embedded_file(std::string_view name) {
  const auto files = embedded_files();
  const auto found = std::find_if(files.begin(), files.end(),
                                  [&](const EmbeddedFile& file) { return file.name == name; });
  if (found == files.end()) throw std::out_of_range("no sample file " + std::string(name));
  return std::string(found->bytes);
}

}  // namespace tradutor::test
