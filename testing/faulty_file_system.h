// FaultyFileSystem: a FileSystem that forwards every call to another one and,
// just before a chosen call, runs an action that changes the disk for real:
// it deletes the source after the listing, creates the output between the
// check and the write, moves the folder away in the middle of a batch. The
// fault itself is real (the real file system meets it); only its moment is
// chosen. An action may also throw, to stand for an error the disk cannot be
// made to give. Modelled on LevelDB's ErrorEnv.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "translation/interfaces.h"

namespace tradutor::test {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Operation { kList, kExists, kCheckOutput, kRead, kWriteNew, kRemoveStaleTemporaries };
  // Gets the path the call is about to work on.
  using Action = std::function<void(const std::filesystem::path&)>;

  // `inner` outlives this object.
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Runs `action` once, just before the `nth` (1-based) call of `operation`
  // goes on to the inner file system. Several actions may be armed.
  void before(Operation operation, int nth, Action action);

  // How many calls of `operation` have been made so far.
  int calls(Operation operation) const { return calls_[index(operation)]; }

  std::vector<std::filesystem::path> list(const std::filesystem::path& folder) override;
  bool exists(const std::filesystem::path& path) override;
  // The action gets the output's path.
  void check_output(const std::filesystem::path& source,
                    const std::filesystem::path& output) override;
  std::string read(const std::filesystem::path& path) override;
  void write_new(const std::filesystem::path& path, std::string_view content) override;
  void remove_stale_temporaries(const std::filesystem::path& folder) override;

  // The operations in the order they were called.
  const std::vector<Operation>& history() const { return history_; }

 private:
  struct Armed {
    Operation operation;
    int nth;
    Action action;
  };
  static std::size_t index(Operation operation) { return static_cast<std::size_t>(operation); }
  void count_and_run(Operation operation, const std::filesystem::path& path);

  FileSystem& inner_;
  std::array<int, 6> calls_{};
  std::vector<Operation> history_;
  std::vector<Armed> armed_;
};

}  // namespace tradutor::test
