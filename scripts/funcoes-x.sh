# shellcheck shell=bash
# Funções para dirigir o caixa de verdade num X próprio (Xvfb), como um operador no terminal:
# usadas por scripts/capturas e scripts/confere-pacote (carregue com "source").
# Precisam de Xvfb, xdotool e, para as capturas, do import do ImageMagick.

# sobe_x LARGURAxALTURA: um Xvfb sem gerenciador de janelas, como o terminal de caixa; deixa
# DISPLAY exportado e o processo em X_PID.
sobe_x() {
    local tamanho=$1 saida
    saida=$(mktemp)
    Xvfb -displayfd 1 -screen 0 "${tamanho}x24" -nolisten tcp >"$saida" 2>/dev/null &
    X_PID=$!
    local fim=$(($(date +%s) + 10))
    while [ ! -s "$saida" ] && [ "$(date +%s)" -le "$fim" ]; do
        sleep 0.1
    done
    if [ ! -s "$saida" ]; then
        echo "Xvfb não disse o número do display" >&2
        rm -f "$saida"
        return 1
    fi
    DISPLAY=":$(head -1 "$saida")"
    export DISPLAY
    rm -f "$saida"
}

derruba_x() {
    [ -n "${X_PID:-}" ] && kill "$X_PID" 2>/dev/null && wait "$X_PID" 2>/dev/null || true
    X_PID=
}

# espera_janela EXPRESSÃO [SEGUNDOS]: a primeira janela visível cujo título casa; falha no prazo.
espera_janela() {
    local titulo=$1 prazo=${2:-30} fim id
    fim=$(($(date +%s) + prazo))
    while [ "$(date +%s)" -le "$fim" ]; do
        id=$(xdotool search --onlyvisible --name "$titulo" 2>/dev/null | head -1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Uma tecla ou um texto na janela que tem o foco (o caixa põe o foco sozinho: num X sem
# gerenciador de janelas ninguém mais o faz).
tecla() { xdotool key "$@"; }
digita() { xdotool type --delay 30 "$1"; }

# janelas: as janelas visíveis, para as mensagens de falha.
janelas() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# entra USUARIO SENHA [SEGUNDOS]: na tela de abertura ("Tarmeli PDV", depois de conectar) digita
# o usuário, Tab, a senha e Enter, de novo a cada 8 s enquanto a tela de venda não vem (numa
# máquina ocupada as primeiras teclas podem chegar antes de a tela aceitá-las).
entra() {
    local usuario=$1 senha=$2 prazo=${3:-60} fim ultima=0 agora
    fim=$(($(date +%s) + prazo))
    while [ "$(date +%s)" -le "$fim" ]; do
        if xdotool search --onlyvisible --name '^Tarmeli PDV - ' >/dev/null 2>&1; then
            return 0
        fi
        agora=$(date +%s)
        if [ $((agora - ultima)) -ge 8 ] &&
            xdotool search --onlyvisible --name '^Tarmeli PDV$' >/dev/null 2>&1; then
            sleep 0.3
            tecla ctrl+a
            digita "$usuario"
            tecla Tab ctrl+a
            digita "$senha"
            tecla Return
            ultima=$agora
        fi
        sleep 0.2
    done
    return 1
}

# captura ARQUIVO.png: a tela inteira do X, como o operador a vê.
captura() {
    import -display "$DISPLAY" -window root "$1"
}

# espera_sumir JANELA [SEGUNDOS]: a janela fechou (ou escondeu) no prazo.
espera_sumir() {
    local janela=$1 prazo=${2:-10} fim
    fim=$(($(date +%s) + prazo))
    while [ "$(date +%s)" -le "$fim" ]; do
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$janela" || return 0
        sleep 0.2
    done
    return 1
}
