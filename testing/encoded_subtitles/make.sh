#!/usr/bin/env bash
# Makes the encoded samples beside this script from the UTF-8 texts in
# texts/, with the C library's iconv (not with ICU, which the program reads
# them with), and the two binary files with gzip and ImageMagick. The files
# are committed; run this only to change them: bash testing/encoded_subtitles/make.sh
set -euo pipefail
cd "$(dirname "$0")"

# encode TEXT ENCODING [FILE_SUFFIX] [lf|bom]: texts/TEXT.srt in iconv's
# ENCODING as TEXT.FILE_SUFFIX.srt, with CR LF line ends as Windows programs
# write them (lf: as they are), "bom": with a byte-order mark first.
encode() {
  local text=$1 encoding=$2 suffix=${3:-$2} how=${4:-}
  {
    if [ "$how" = bom ]; then printf '\xef\xbb\xbf'; fi
    if [ "$how" = lf ]; then cat "texts/$text.srt"; else sed 's/$/\r/' "texts/$text.srt"; fi
  } | iconv -f UTF-8 -t "$encoding" >"$text.$suffix.srt"
}

encode tcheco CP1250 windows-1250
encode polones CP1250 windows-1250
encode russo CP1251 windows-1251
encode bulgaro CP1251 windows-1251
encode frances CP1252 windows-1252
encode portugues CP1252 windows-1252
encode alemao CP1252 windows-1252
encode ingles_longo CP1252 windows-1252
encode grego CP1253 windows-1253
encode turco CP1254 windows-1254
encode hebraico CP1255 windows-1255
encode arabe CP1256 windows-1256
encode lituano CP1257 windows-1257
encode vietnamita CP1258 windows-1258
encode espanhol ISO-8859-1
encode polones ISO-8859-2
encode russo ISO-8859-5
encode arabe ISO-8859-6
encode grego ISO-8859-7
encode hebraico ISO-8859-8
encode turco ISO-8859-9
encode russo KOI8-R KOI8-R lf
encode chines_emoji GB18030
encode chines_simplificado GBK
encode chines_tradicional BIG5 Big5
encode japones SHIFT_JIS Shift_JIS
encode japones EUC-JP EUC-JP lf
encode coreano EUC-KR
encode portugues UTF-16LE UTF-16LE-com-marca bom
encode russo UTF-16BE UTF-16BE-com-marca bom
encode japones UTF-16LE UTF-16LE-sem-marca
encode portugues UTF-16BE UTF-16BE-sem-marca
# All ASCII: valid UTF-8 too, but for a NUL beside every letter.
encode ingles UTF-16LE UTF-16LE-sem-marca
encode portugues UTF-32LE UTF-32LE-com-marca bom
encode grego UTF-32BE UTF-32BE-com-marca bom

# A subtitle compressed (as subtitle sites hand them out) and a small
# picture, each named as a subtitle.
gzip -9 -n -c texts/frances.srt >compactado.srt
convert -size 16x16 gradient:navy-gold -strip png:imagem.srt
