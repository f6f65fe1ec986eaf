#include "testing/faulty_file_system.h"

#include <utility>

namespace tradutor::test {

void FaultyFileSystem::before(Operation operation, int nth, Action action) {
  armed_.push_back({operation, nth, std::move(action)});
}

void FaultyFileSystem::count_and_run(Operation operation, const std::filesystem::path& path) {
  const int call = ++calls_[index(operation)];
  history_.push_back(operation);
  for (auto it = armed_.begin(); it != armed_.end(); ++it) {
    if (it->operation == operation && it->nth == call) {
      // Disarm first: the action may throw.
      const Action action = std::move(it->action);
      armed_.erase(it);
      action(path);
      return;
    }
  }
}

std::vector<std::filesystem::path> FaultyFileSystem::list(const std::filesystem::path& folder) {
  count_and_run(Operation::kList, folder);
  return inner_.list(folder);
}

bool FaultyFileSystem::exists(const std::filesystem::path& path) {
  count_and_run(Operation::kExists, path);
  return inner_.exists(path);
}

void FaultyFileSystem::check_output(const std::filesystem::path& source,
                                    const std::filesystem::path& output) {
  count_and_run(Operation::kCheckOutput, output);
  inner_.check_output(source, output);
}

std::string FaultyFileSystem::read(const std::filesystem::path& path) {
  count_and_run(Operation::kRead, path);
  return inner_.read(path);
}

void FaultyFileSystem::write_new(const std::filesystem::path& path, std::string_view content) {
  count_and_run(Operation::kWriteNew, path);
  inner_.write_new(path, content);
}

void FaultyFileSystem::remove_stale_temporaries(const std::filesystem::path& folder) {
  count_and_run(Operation::kRemoveStaleTemporaries, folder);
  inner_.remove_stale_temporaries(folder);
}

}  // namespace tradutor::test
