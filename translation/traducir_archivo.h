// traducir_archivo: turns one subtitle file into its translated companion
// "{stem}.{lang}.{ext}" beside it.
//
// It skips a source that is an earlier output (with a line in the log) and a
// source whose output already exists (silently). Otherwise it reads the source
// (UTF-8, or the encoding it was written in, which the log then names), sends
// it to a new translator in blocks of at most 5000 code points cut at line
// breaks, repairs the time lines, writes the output (UTF-8) without ever
// replacing a file, logs where it went and adds 1 to the counter.
// Throws Failure on any error; the log then holds no line for it yet.
// Throws BatchStopped, before anything is written, once Context::stop is
// asked for.
#pragma once

#include <filesystem>
#include <string_view>

#include "translation/interfaces.h"

namespace tradutor {

void traducir_archivo(const Context& context, const std::filesystem::path& archivo_entrada,
                      std::string_view lang, std::string_view ext);

}  // namespace tradutor
