// Subtitle names that would do something if they ever became Tcl script
// ("[exec touch injected].srt"), and names that are hard to show (spaces at
// the edges, accents, emoji, bytes that are not UTF-8): for every test that
// takes a name from the disk to the log or to the window. As UTF-8 bytes, but
// for the one name that is not UTF-8.
#pragma once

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
    "caf\xE9 n\xE3o \xE9 UTF-8.srt",
#endif
};

}  // namespace tradutor::test
