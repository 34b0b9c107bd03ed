#pragma once

#include "Estado.h"

#include <QStringList>

// O que a impressora emulada imprime na bobina: linhas de 48 colunas.
namespace ecf::Impressao
{

constexpr int Colunas = 48;

// 123456 -> "1234,56" (sem separador de milhar: é o formato que os arquivos de retorno usam)
QString valor(Centavos c);
// 123456 -> "1.234,56"
QString dinheiro(Centavos c);
QString linhaCentrada(const QString& texto);

QStringList cabecalhoCupom(const Estado& e, const Cupom& c);
QStringList item(const Item& i, int numero);
QStringList subtotal(const Cupom& c);
QStringList fechamento(const Cupom& c, const QString& forma, Centavos pago, const QString& mensagem,
                       const Estado& e, const QDateTime& agora);
QStringList cancelamento(const Estado& e, const Cupom& c, int coo, const QDateTime& agora,
                         Centavos valorCancelado);
QStringList leituraX(const Estado& e, const DadosReducao& r, int coo, const QDateTime& agora);
QStringList reducaoZ(const Estado& e, const DadosReducao& r, int coo, const QDateTime& agora);
QStringList programacaoAliquota(const Estado& e, const QDateTime& agora);
QStringList configuracao(const Estado& e, const QDateTime& agora);

} // namespace ecf::Impressao
