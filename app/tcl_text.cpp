#include "app/tcl_text.h"

#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace tradutor::app {
namespace {

class Encoding {
 public:
  // `name` null: the system encoding.
  explicit Encoding(const char* name) : encoding_(Tcl_GetEncoding(nullptr, name)) {
    if (encoding_ == nullptr) throw std::runtime_error("Tcl has no encoding for text");
  }
  ~Encoding() { Tcl_FreeEncoding(encoding_); }
  Encoding(const Encoding&) = delete;
  Encoding& operator=(const Encoding&) = delete;

  Tcl_Encoding get() const { return encoding_; }

 private:
  Tcl_Encoding encoding_;
};

class DString {
 public:
  DString() { Tcl_DStringInit(&string_); }
  ~DString() { Tcl_DStringFree(&string_); }
  DString(const DString&) = delete;
  DString& operator=(const DString&) = delete;

  Tcl_DString* get() { return &string_; }
  std::string_view view() const {
    return {Tcl_DStringValue(&string_), static_cast<std::size_t>(Tcl_DStringLength(&string_))};
  }

 private:
  Tcl_DString string_;
};

int checked_length(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long for Tcl");
  return static_cast<int>(size);
}

TclObj to_tcl(const Encoding& encoding, std::string_view external) {
  DString internal;
  Tcl_ExternalToUtfDString(encoding.get(), external.data(), checked_length(external.size()),
                           internal.get());
  const std::string_view utf = internal.view();
  return TclObj(Tcl_NewStringObj(utf.data(), checked_length(utf.size())));
}

std::string from_tcl(const Encoding& encoding, Tcl_Obj* obj) {
  int length = 0;
  const char* internal = Tcl_GetStringFromObj(obj, &length);
  DString external;
  Tcl_UtfToExternalDString(encoding.get(), internal, length, external.get());
  return std::string(external.view());
}

#ifdef _WIN32
// Tcl names files on Windows in UTF-16, its "unicode" encoding.
const char* const kPathEncoding = "unicode";
#else
const char* const kPathEncoding = nullptr;
#endif

}  // namespace

TclObj text_obj(std::string_view utf8) { return to_tcl(Encoding("utf-8"), utf8); }

std::string text_of(Tcl_Obj* obj) { return from_tcl(Encoding("utf-8"), obj); }

TclObj path_obj(const std::filesystem::path& path) {
  const auto& native = path.native();
  const std::string_view bytes(reinterpret_cast<const char*>(native.data()),
                               native.size() * sizeof(native[0]));
  return to_tcl(Encoding(kPathEncoding), bytes);
}

std::filesystem::path path_of(Tcl_Obj* obj) {
  using Char = std::filesystem::path::value_type;
  const std::string bytes = from_tcl(Encoding(kPathEncoding), obj);
  std::filesystem::path::string_type native(bytes.size() / sizeof(Char), Char{});
  std::memcpy(native.data(), bytes.data(), native.size() * sizeof(Char));
  return std::filesystem::path(std::move(native));
}

}  // namespace tradutor::app
