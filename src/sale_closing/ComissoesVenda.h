#pragma once

#include "Currency.h"

#include <QString>
#include <functional>

class Tdm;

// O que o fechamento grava para a retaguarda além da venda: as comissões do vendedor, a despesa
// de impostos, a base de comissão e o resultado da venda (na operação corrente do módulo de
// dados, que fica gravada e confirmada).
void GravaComissoes(Tdm& dm);
// O mesmo cálculo no buffer da operação corrente, sem gravar: quem chama grava junto com o resto
// da operação (uma gravação só no fechamento).
void CalculaComissoes(Tdm& dm);
// Produtos menos desconto menos o frete incluso nos preços, da operação gravada.
Currency BaseComissao(Tdm& dm, int idNFComercio);

// Pergunta ao operador e devolve a resposta aceita ("S" ou "N").
using PerguntaAtipica = std::function<QString(const QString& pergunta)>;

// Marca cada item da operação como venda atípica ("S") ou não ("N"), comparando a quantidade
// com a venda normal do produto no mesmo mês do ano anterior; pergunta quando a natureza pede
// confirmação. Cada item é gravado e confirmado na hora.
void VerificaVendaAtipica(Tdm& dm, int idNFComercio, const PerguntaAtipica& pergunta);

// O texto da pergunta de uma venda acima da normal.
QString PerguntaVendaAtipica(const QString& codigo, const QString& nome, const QString& unidade,
                             double quantidade, Currency normal);
