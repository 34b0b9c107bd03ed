#pragma once

#include "ServicosCaixa.h"

class LojaNFCe;

// A abertura do modelo 65, depois da conferência das NFC-e do meio e antes de a fila começar:
// cada NFC-e concluída que a fila autorizou ou que foi cancelada, e cuja operação no banco da
// loja não diz o mesmo, é levada à operação pelos mesmos caminhos da fila (a
// autorização) e do F9 (as colunas do cancelamento e o cancelamento da venda). É o que sobra de
// uma queda entre a autorização da fila e a gravação na operação, que deixaria ST_NFE "P" para
// sempre. Devolve quantas operações foram acertadas; a que não pôde ser acertada fica no log e
// volta na abertura seguinte.
int AlinhaOperacoesComALoja(const ServicosCaixa& caixa, LojaNFCe& loja);
