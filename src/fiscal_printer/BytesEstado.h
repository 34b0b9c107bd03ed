#pragma once

#include <QString>

// O que os bytes de estado ST1 e ST2 da impressora dizem: os dois bits de papel vão só para o
// painel de estado (o último lido vence); os outros viram linhas de erro, cada uma seguida de
// "\r", na ordem do bit mais alto para o mais baixo, ST1 antes de ST2.
struct LeituraBytes {
    QString painel;
    QString erros;
};
LeituraBytes AnalisaBytes(int st1, int st2);

// A mensagem de um código de retorno da biblioteca; vazia para códigos sem mensagem.
QString MensagemRetorno(int codigo);
