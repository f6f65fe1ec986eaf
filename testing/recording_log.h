// RecordingLog: a Log that keeps everything appended, for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translation/interfaces.h"

namespace tradutor::test {

class RecordingLog : public Log {
 public:
  void append(std::string_view text) override { appends_.emplace_back(text); }

  // Everything appended, joined.
  std::string text() const {
    std::string all;
    for (const auto& piece : appends_) all += piece;
    return all;
  }
  // Each append on its own, in order.
  const std::vector<std::string>& appends() const { return appends_; }

 private:
  std::vector<std::string> appends_;
};

}  // namespace tradutor::test
