#!/usr/bin/env bash
# Checks the script CPack made the setup program from (project.nsi, from
# packaging/windows/NSIS.template.in), as makensis reads it: Brazilian
# Portuguese as its one language; the project's own texts, pictures and icon;
# the finish page's boxes (open the program: checked; desktop shortcut: not
# checked); the Start-menu names; none of the English of CMake's stock script.
# Every text a user can read (page texts, captions, buttons, progress lines,
# messages, shortcut names, the language's own strings) is searched for
# English words.
#
# usage: check-setup-script.sh project.nsi
# The texts checked hold NSIS's own $ variables, quoted as they are.
# shellcheck disable=SC2016
set -euo pipefail
script=$(realpath "$1")
status=0
fail() {
  echo "The setup program's script: $*" >&2
  status=1
}

# The script with every !define, !insertmacro and !include resolved (MUI's
# pages and the language's strings among them), as makensis compiles it.
expanded=$(cd "$(dirname "$script")" && makensis -INPUTCHARSET UTF8 -PPO "$script")
has() { grep -qF -- "$1" <<<"$expanded"; }

languages=$(grep -v '^\s*;' "$script" | grep -o 'MUI_LANGUAGE "[^"]*"' || true)
[ "$languages" = 'MUI_LANGUAGE "PortugueseBR"' ] ||
  fail "its languages are [$languages], not PortugueseBR alone"

name="Tradução de Arquivos .srt"
expected=(
  "Caption \"Instalação do programa $name\""
  "UninstallCaption \"Desinstalação do programa $name\""
  "BrandingText \"$name "
  '"Bem-vindo à instalação do $(^NameDA)"'
  'Este programa traduz para o português as legendas (arquivos .srt) de uma pasta.'
  '"STR:Licenças"'
  'licencas.txt"'
  '"O $(^NameDA) está instalado"'
  '"Abrir o programa agora"'
  '"Criar um atalho na área de trabalho"'
  'SendMessage $mui.FinishPage.Run 0x00F1 1 0'
  'UninstallText "O $(^NameDA) será removido da pasta abaixo. Suas legendas'
  "CreateShortCut \"\$SMPROGRAMS\\$name\\$name.lnk\" \"\$INSTDIR\\bin\\tradutor_srt.exe\""
  "CreateShortCut \"\$SMPROGRAMS\\$name\\Desinstalar.lnk\" \"\$INSTDIR\\Desinstalar.exe\""
  "CreateShortCut \"\$DESKTOP\\$name.lnk\" \"\$INSTDIR\\bin\\tradutor_srt.exe\""
  '/tradutor-srt.ico"'
  '/setup-welcome.bmp"'
  '/setup-header.bmp"'
)
for line in "${expected[@]}"; do
  has "$line" || fail "no line with: $line"
done
for icon in Icon UninstallIcon; do
  grep -q "^$icon \".*/tradutor-srt\.ico\"$" <<<"$expanded" ||
    fail "$icon is not the program's icon"
done
if has 'SendMessage $mui.FinishPage.ShowReadme 0x00F1 1 0'; then
  fail "the desktop shortcut's box is checked"
fi
# The desktop shortcut is made only by the finish page's box: once.
[ "$(grep -c 'CreateShortCut "$DESKTOP' <<<"$expanded")" = 1 ] ||
  fail "the desktop shortcut is made other than by the finish page's box"
# The pages the program does without.
for page in MUI_PAGE_STARTMENU MUI_PAGE_COMPONENTS 'Page custom'; do
  if grep -v '^\s*;' "$script" | grep -qF "$page"; then fail "it has the page $page"; fi
done

# CMake's stock script speaks English in these; none may be left.
stock=("is already installed" "Uninstall failed" "Uninstall.lnk" "Install Options"
       "Download failed" "PATH too long" "Selected environment" "Set install registry")
for phrase in "${stock[@]}"; do
  if has "$phrase"; then fail "it still says \"$phrase\""; fi
done

# The texts a user can read, and English words that would betray one left.
english='\b(the|and|to|of|is|are|click|next|back|setup|install|installed|uninstall|finish|folder|welcome|please|licen[cs]e|agree|continue|program|files?|run|launch|desktop|shortcut|cancel|browse|remove|removing|start|choose|components?|completed?|nullsoft)\b'
texts=$(perl -0777 -ne '
  while (/^\s*(?:LangString\s+"[^"]*"\s+\S+|(?:Un[a-z]*)?(?:Sub)?Caption(?:\s+\d+)?|BrandingText|DetailPrint|MessageBox\s+\S+|UninstallText|LicenseText|DirText|CreateShortCut|SendMessage\s+\S+\s+0x000C\s+0|nsDialogs::CreateControl\s+(?:STATIC|BUTTON|EDIT)\s.*?)\s+"([^"]*)"/mg) {
    (my $t = $1) =~ s/\n/ /g; print "$t\n";
  }' <<<"$expanded")
[ "$(wc -l <<<"$texts")" -gt 20 ] || fail "too few texts found: $texts"
# NSIS's variables ($DESKTOP, $(^NameDA), ${PROGRAM}...) are no words.
while IFS= read -r text; do
  words=$(sed -E 's/^STR://; s/\$(\([^)]*\)|\{[^}]*\}|[A-Za-z_][A-Za-z0-9_.]*)//g' <<<"$text")
  if grep -qiP "$english" <<<"$words"; then fail "English in the text \"$text\""; fi
done <<<"$texts"

if [ $status -eq 0 ]; then
  echo "The setup program's script: Brazilian Portuguese, the project's pages," \
    "$(wc -l <<<"$texts") texts without English" >&2
fi
exit $status
