#pragma once

#include "Currency.h"
#include "RegistrosTipo60.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace fb
{
class Database;
class Transaction;
} // namespace fb

// O resumo do dia fiscal que a retaguarda lê: uma linha de MOV_PDV_RESUMO (os contadores e os
// totais da redução Z) e uma de MOV_PDV_TRIBUTOS por situação tributária com valor.
struct ResumoDoDia {
    QDate data;
    QString serie;
    int ordemEcf = 0;
    QString modelo;
    int cooInicial = 0;
    int cooFinal = 0;
    int crz = 0;
    int cro = 0;
    Currency vendaBruta;
    Currency grandeTotal;
};

struct TributoDoDia {
    QDate data;
    QString serie;
    QString situacao; // até 4 caracteres: "1800", "F", "I", "N", "T"...
    Currency valor;
};

struct DadosDoDia {
    std::vector<ResumoDoDia> resumos;
    std::vector<TributoDoDia> tributos;
};

// Dos registros tipo 60 que a biblioteca do fabricante escreve: cada mestre, um resumo; cada
// analítico, um tributo.
DadosDoDia DoTipo60(const std::vector<RegistroTipo60>& registros);

// Do texto de DadosReducaoZ do componente (modelo 88), lido antes da redução: o resumo quando
// houve venda bruta, e os tributos "T" de cada alíquota de ICMS com venda no dia, "F",
// "N" e "I", os que têm valor. Datas e valores no formato da estação (dd/mm/aaaa, vírgula).
// Lança ErroConversao quando uma data ou um número não converte.
DadosDoDia DoIniDoComponente(const QString& textoIni);

// Grava o dia numa transação só: ou todas as linhas, ou nenhuma. Os identificadores são o maior
// mais um, tomados na hora de cada linha; se outro caixa gravar o mesmo ao mesmo tempo, a chave
// repetida é recusada pelo banco e a linha toma o seguinte.
void GravaDadosDoDia(fb::Database& banco, fb::Transaction& transacao, const DadosDoDia& dados,
                     int usuario, const QDateTime& agora);
