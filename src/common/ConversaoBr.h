#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <stdexcept>

// Conversão dos textos brasileiros em números e datas, como as telas os digitam e mostram:
// vírgula decimal, sem separador de milhar (um ponto é recusado; por isso as telas chamam
// TiraPontos antes), espaços nas pontas ignorados. Texto inválido lança ErroConversao com a
// mensagem que o operador vê.

class ErroConversao : public std::runtime_error
{
public:
    explicit ErroConversao(const QString& mensagem);
    QString mensagem() const { return QString::fromUtf8(what()); }
};

double TextoParaDouble(const QString& texto);
bool TentaTextoParaDouble(const QString& texto, double& valor);
// Exato até a quarta casa; além dela arredonda com empate para o par.
Currency TextoParaCurrency(const QString& texto);
int TextoParaInteiro(const QString& texto);
bool TentaTextoParaInteiro(const QString& texto, int& valor);
// dd/mm/yyyy (também aceita dd/mm/yy e d/m/yyyy).
QDate TextoParaData(const QString& texto);
// Número em formato geral com vírgula decimal (até 15 dígitos significativos).
QString DoubleParaTexto(double valor);
