#pragma once

#include <QString>

// Os valores da sessão que a tela de abertura preenche no login e as outras telas leem: o
// operador, o grupo dele, o nome digitado, o INI do servidor achado e a razão social da loja.
struct SessaoCaixa {
    int codusuario = 0;
    int grupousuario = 0;
    QString loginusuario;
    QString localarquivoiniteste;
    QString RazaoSocial;
};
