#pragma once

#include "TransmissorDaFila.h"

namespace fb
{
class Database;
}

// Leva à operação do banco da loja (MOV_NF_COMERCIO) a autorização que a fila conseguiu:
// ST_NFE "A", o protocolo, o recebimento e a chave autorizada (com o tpEmis e o cNF dela, que
// mudam quando foi a emissão normal sem resposta que chegou à SEFAZ).
//
// Roda na linha do laço de eventos, na conexão do caixa, numa transação própria e sem espera:
// não mexe no que a IBTransaction1 tem aberto (um fechamento no meio) e, com a linha travada por
// outra gravação, lança o erro do banco em vez de congelar o operador; quem chama tenta de novo
// na volta seguinte. Falso quando a operação não está mais no banco.
bool GravaAutorizacaoNaOperacao(fb::Database& banco, const AutorizadaNaFila& autorizada);
