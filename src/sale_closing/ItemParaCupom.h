#pragma once

#include "Currency.h"
#include "ImpressoraDoFechamento.h"

// Um item como está gravado em MOV_NF_COMERCIO_ITEM.
struct ItemGravado {
    Currency quantidade; // QT_PRODUTO, três casas
    Currency unitario;   // VL_UNITARIO, quatro casas
    Currency total;      // VL_TOTAL, duas casas: o que o item vale no banco
    Currency desconto;   // VL_DESCONTO do item, duas casas (0 sem desconto)
};

// O que a impressora recebe para o item gravado, de modo que o item impresso (quantidade ×
// unitário, truncado no centavo como a impressora faz, menos o desconto do item) seja o total
// gravado menos o desconto gravado, centavo por centavo:
// - quantidade inteira com o tipo "I"; com fração (0,735 kg), o tipo "F" e três casas;
// - o unitário com duas casas quando ele as tem e o produto dá o total;
// - senão com três casas (em milésimos): o unitário gravado quando o produto dá o total, ou o
//   unitário de três casas mais perto do gravado com o qual o produto dá o total (6 × 2,2233 =
//   13,34 vai como 6 × 2,224);
// - quando nenhum unitário de três casas dá o total (quantidades acima de 10), o menor que passa
//   dele, e a diferença vai como desconto do item.
// Preenche quantidade, tipoQuantidade, unitario, casas, tipoDesconto e desconto; o resto do
// item (código, descrição, alíquota, unidade) é de quem chama.
ItemDoCupom ItemParaCupom(const ItemGravado& gravado);
