# The toolkit's own floor for the program's start-up: wish building the same
# window, with the same widgets in the same order and the same welcome text,
# as the program's MainWindow does. Run as: wish startup_reference.tcl
# (non-ASCII characters are written as escapes, so that the file reads the
# same in any system encoding).

namespace eval ::tradutor {
  proc abrir_selecionar_pasta {} {}
  proc sair {} { destroy . }
  proc sobre {} {}
  proc versao {} {}
}

wm title . "Tradu\u00e7\u00e3o de Arquivos .srt"
wm geometry . 720x460

menu .menubar
. configure -menu .menubar
menu .menubar.menu_arquivo -tearoff 0
.menubar add cascade -label Arquivo -menu .menubar.menu_arquivo
.menubar.menu_arquivo add command -label "Escolher Pasta" -command ::tradutor::abrir_selecionar_pasta
.menubar.menu_arquivo add command -label Sair -command ::tradutor::sair
menu .menubar.menu_ajuda -tearoff 0
.menubar add cascade -label Ajuda -menu .menubar.menu_ajuda
.menubar.menu_ajuda add command -label Sobre -command ::tradutor::sobre
.menubar.menu_ajuda add command -label "Vers\u00e3o" -command ::tradutor::versao

scrollbar .scrollbar -command {.process_text yview}
text .process_text -width 460 -height 700 -background black -foreground white \
    -font {Arial 12} -yscrollcommand {.scrollbar set}
pack .scrollbar -side right -fill y
pack .process_text

.process_text insert end "Bem-vindo!\nPara come\u00e7ar, selecione acima \"Arquivo -> Escolher Pasta\"\n\n"
