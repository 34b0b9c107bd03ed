#pragma once

#include <QString>

class IniLocal;

// Onde está a impressora fiscal deste caixa: a biblioteca do fabricante que o caixa carrega e a
// pasta em que ela escreve (o arquivo dos registros tipo 60, o CAT52) e em que o componente do
// modelo 88 encontra a mesma impressora. Sem nada no INI local: a impressora emulada do
// projeto, ao lado do executável, com o estado em "ecf-estado" (ou em ECF_EMULADOR_DIR).
struct LocalImpressora {
    QString biblioteca;
    QString pasta;

    static LocalImpressora doIni(const IniLocal& ini, const QString& pastaExecutavel);
};
