// The core's contract with the world: the interfaces a batch works through
// and the two exceptions that cross them. The desktop program builds the real
// adapters (the window's log and folder dialog, the disk, the Google client)
// and hands them in through a Context; tests hand in fakes. Nothing here
// knows of the toolkit, the network or a system's calls.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tradutor {

// Failure: the one error of the core. Its message is a Portuguese phrase that
// tells a user what went wrong ("o arquivo não está codificado em UTF-8"),
// written to be placed after "Erro ao traduzir o arquivo X: " in the log.
// Every adapter (file system, translation client) turns its own errors into a
// Failure before they reach the core; the folder batch is the one place that
// catches it.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason) : std::runtime_error(reason) {}
};

// BatchStopped: what a batch is stopped with when the program is closed while
// it runs. Whatever waits on the batch's behalf (a translation client on the
// network or in a pause, the batch between files and before a write) throws
// it once the batch's stop is asked for (Context::stop); it passes through
// the core without a line in the log (it is not a Failure), abandons the file
// under way before anything of it is written, and is caught by whoever runs
// the batch.
class BatchStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "a tradução foi interrompida"; }
};

// Log: where the program reports to its user. The desktop program puts it on
// the window's text area; tests record it.
class Log {
 public:
  virtual ~Log() = default;
  // Appends `text` (UTF-8) at the end of the log exactly as given: the caller
  // supplies its own line feeds, nothing is added.
  virtual void append(std::string_view text) = 0;
};

// FolderChooser: asks the user for a folder. The desktop program shows the
// toolkit's folder dialog; tests script the answer.
class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  // Shows a dialog titled `title` (UTF-8). Returns the chosen folder, or
  // nothing when the user cancelled.
  virtual std::optional<std::filesystem::path> choose(std::string_view title) = 0;
};

// Translator: a client of the online translation service. One is made for
// each file and serves all of that file's requests, one after another.
class Translator {
 public:
  virtual ~Translator() = default;
  // Returns the translation of `text` (UTF-8, any source language) into the
  // language whose ISO 639-1 code is `lang`. Throws Failure, with a reason a
  // user can read, when the service cannot give one.
  virtual std::string translate(std::string_view text, std::string_view lang) = 0;
};

// Makes a new client; called once per file.
using TranslatorFactory = std::function<std::unique_ptr<Translator>()>;

// FileSystem: the few operations on files and folders that the batch needs.
// The real one works on the disk; tests wrap it to inject faults. Every
// operation throws Failure with a Portuguese reason when it cannot be done.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The names of the entries directly inside `folder`, files and folders
  // alike, in the order the system returns them.
  virtual std::vector<std::filesystem::path> list(const std::filesystem::path& folder) = 0;

  // Whether anything (file, folder, link, even a dangling one) is at `path`.
  virtual bool exists(const std::filesystem::path& path) = 0;

  // Throws Failure when `output`, where the translation of the source
  // `source` is to be written, would be a file that the system's other
  // programs cannot open by its usual path: on Windows, a name the running
  // system takes for a device, or a path past the classic limit where the
  // source's own path was within it. Looks at the paths alone; creates
  // nothing.
  virtual void check_output(const std::filesystem::path& source,
                            const std::filesystem::path& output) = 0;

  // The whole content of the file at `path`, as bytes.
  virtual std::string read(const std::filesystem::path& path) = 0;

  // Creates the file `path` holding exactly `content`. Never replaces anything
  // already at `path`, and leaves neither `path` nor any temporary file
  // behind when it fails.
  virtual void write_new(const std::filesystem::path& path, std::string_view content) = 0;

  // Removes from `folder` the temporary files that an earlier write_new left
  // behind when its run was killed and that no running write still uses.
  // Touches nothing else. May throw; a caller takes it as a courtesy and
  // ignores its failures.
  virtual void remove_stale_temporaries(const std::filesystem::path& folder) = 0;
};

// Context: what a batch works with. The referenced objects outlive every call
// that is given the context.
struct Context {
  Log& log;
  FileSystem& file_system;
  TranslatorFactory make_translator;
  // Output files written since start-up, over all batches; never reset.
  int& contador_tarefas;
  // Asked for when the program is closed during a batch: the batch then
  // stops between files and before a write, with BatchStopped. The clients
  // of make_translator watch the same stop while they wait.
  std::stop_token stop = {};
};

}  // namespace tradutor
