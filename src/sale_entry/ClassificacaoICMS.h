#pragma once

#include <QDate>
#include <QString>

class Tdm;

// A regra de ICMS de um item e o código de tributação que a impressora fiscal usa para ele:
// a alíquota "00.00" (17,00; 07,00) para os CST 0, 10 e 20; "II" para 30, 40, 41 e 50; "SS" para
// 51 e 90; "FF" para 60 e 70; vazio sem regra ou com CST fora da tabela.
struct ClassificacaoICMS {
    QString codigo;
    int regra = 0;     // iRegraICMS: sem regra encontrada, mantém o valor que tinha
    QString csosn;     // sCodigoCSOSN
    int tributacao = 0; // a situação tributária (ID_TRIBUT_ICMS) da regra; 0 sem regra
};

// A regra vem de TAB_REGRA_GRUPO (grupo do produto, estado, consumidor, natureza, validade, pela
// prioridade) e TAB_REGRA_ICMS. Um produto sem grupo de ICMS não tem regra (código vazio).
ClassificacaoICMS ClassificaICMS(Tdm& dm, int produto, int naturezaOperacao,
                                 const QString& estado, const QDate& hoje, int regraAnterior);

// O código da impressora para um CST e a alíquota da regra.
QString CodigoImpressora(int cst, double aliquota);
