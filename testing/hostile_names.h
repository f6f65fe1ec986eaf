// Subtitle names that would do something if they ever became Tcl script
// ("[exec touch injected].srt"), and names that are hard to show (spaces at
// the edges, accents, emoji, bytes that are not UTF-8): for every test that
// takes a name from the disk to the log or to the window. As UTF-8 bytes, but
// for the names that are not UTF-8, which come last.
//
// kHostileFolderNames is the same list without those last names: the ones a
// folder may have and still come back from Tk's folder dialog as the same
// path. Tcl names files in the system encoding; under a UTF-8 locale it reads
// a byte that is not UTF-8 as the Latin-1 letter of that value, so the
// dialog would give back another path.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>

namespace tradutor::test {

inline constexpr const char* kHostileNames[] = {
    "[exec touch injected].srt",
    "$x ${y} $::env(HOME) $.srt",
    "{chaves} }abertas{ {.srt",
    "{.srt",
    "}.srt",
    "ponto; e vírgula; exit 7;.srt",
    "  espaços   por toda parte .srt",
    "acentuação ÇÃÕÉÍÚ ñ ü.srt",
    "emoji \U0001F3AC\U0001F37F.srt",
#ifndef _WIN32
    // Names Windows' file systems do not take: quotes, back slashes, and
    // bytes that are not UTF-8 (Windows keeps every name in UTF-16).
    "\"aspas\" e 'apóstrofos'.srt",
    "barra \\ invertida \\n \\.srt",
    "tudo [exec touch injected] $x {a} \"q\" \\ ; ç \U0001F3AC.srt",
    // The names that are not UTF-8: keep them last.
    "caf\xE9 n\xE3o \xE9 UTF-8.srt",
#endif
};

#ifdef _WIN32
inline constexpr std::size_t kHostileNamesNotUtf8 = 0;
#else
inline constexpr std::size_t kHostileNamesNotUtf8 = 1;
#endif

inline constexpr std::span<const char* const> kHostileFolderNames(std::begin(kHostileNames),
                                                                  std::size(kHostileNames) -
                                                                      kHostileNamesNotUtf8);

}  // namespace tradutor::test
