#pragma once

#include "Database.h"
#include "Transaction.h"

// A conexão do caixa com o banco da retaguarda (IBD_Teste) e as duas transações que todas as
// consultas usam: IBTransaction1, que espera pelos bloqueios, e a geral IBT_Gen, que não espera.
// A tela de abertura a conecta; as telas, o módulo de dados e os caminhos a usam.
//
// Vida útil: a do caixa inteiro. As transações são destruídas antes da conexão (ordem inversa da
// declaração); tudo o que usa uma delas deve morrer antes.
struct ConexaoCaixa {
    fb::Database IBD_Teste;
    fb::Transaction IBTransaction1{IBD_Teste};
    fb::Transaction IBT_Gen{IBD_Teste, fb::Transaction::Lock::NoWait};
};
