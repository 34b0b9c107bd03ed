#pragma once

#include "RegraICMSVigente.h"

#include <QDate>
#include <QString>

class Tdm;

// A regra de ICMS de um item e o código de tributação que a impressora fiscal usa para ele:
// a alíquota "00.00" (17,00; 07,00) para os CST 0, 10 e 20; "II" para 30, 40, 41 e 50; "SS" para
// 51 e 90; "FF" para 60 e 70; vazio sem regra ou com CST fora da tabela.
struct ClassificacaoICMS {
    QString codigo;
    int regra = 0;      // iRegraICMS: sem regra encontrada, mantém o valor que tinha
    QString csosn;      // sCodigoCSOSN
    int tributacao = 0; // a situação tributária (ID_TRIBUT_ICMS) da regra; 0 sem regra
};

// A regra de ResolveRegraICMS na natureza e no dia dados. Um produto sem grupo de ICMS não tem
// regra (código vazio).
ClassificacaoICMS ClassificaICMS(Tdm& dm, int produto, int naturezaOperacao, const QString& estado,
                                 const QDate& dia, int regraAnterior);
// O mesmo a partir de uma regra já resolvida.
ClassificacaoICMS ClassificacaoDaRegra(const RegraICMSVigente& regra, int regraAnterior);
