#pragma once

#include "Currency.h"

#include <QDate>

#include <QString>

namespace fb
{
class Query;
}
class Tdm;

// O preço por que o caixa vende um produto: o mesmo no código com Enter, na consulta (F2) e na
// confirmação do item. O mesmo produto no mesmo momento nunca tem dois preços conforme a tecla.
struct PrecoDeVenda {
    Currency valor;           // 0 quando o tipo de preço da natureza não dá preço
    bool promocional = false; // a promoção do produto vale no dia
};

// A promoção que vale no dia (acima de zero, o dia dentro do período; o mesmo predicado da grade
// da pesquisa) ganha de qualquer tipo de preço. Sem ela, o tipo de preço da natureza: 1 compra,
// 2 custo, 3 mínimo, 4 máximo, 5 atacado, 6 venda, 8 a faixa de maior quantidade mínima que não
// passa da quantidade; 7, outro ou nenhum, 0. O dia é o do relógio do programa.
PrecoDeVenda PrecoDoProduto(Tdm& dm, int natureza, int produto, double quantidade,
                            const QDate& dia);

// O mesmo preço lido junto com outra coisa: o comando para o produto de `filtro` (sobre "cp",
// com os parâmetros natureza, quantidade e hoje; a coluna id_produto identifica a linha) e o
// preço de uma linha lida.
QString ComandoDoPreco(const QString& filtro);
PrecoDeVenda PrecoDaLinha(fb::Query& q);
