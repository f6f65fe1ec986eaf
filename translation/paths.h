// Conversions between file-system paths and UTF-8 text. On Linux a path is
// its bytes, which need not be UTF-8; on Windows it is UTF-16.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tradutor {

// The path as UTF-8 bytes, kept exactly (so from_utf8(to_utf8(p)) == p) even
// when the name is no valid text: on Linux these are the path's own bytes; on
// Windows its UTF-16, with an unpaired surrogate as the three bytes of its
// value. Never throws for a name the system gave.
std::string to_utf8(const std::filesystem::path& path);
std::filesystem::path from_utf8(std::string_view utf8);

// The path's text as shown to a user: valid UTF-8 always, with any byte that
// is not UTF-8 shown as U+FFFD.
std::string display_name(const std::filesystem::path& path);
// The same for a name already taken out of a path as bytes.
std::string display_text(std::string_view bytes);

}  // namespace tradutor
