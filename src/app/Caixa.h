#pragma once

#include "ConexaoCaixa.h"
#include "EstadoVenda.h"
#include "SessaoCaixa.h"
#include "Tdm.h"

#include <QString>

class FimDaAplicacao;
class Mensagens;
class Relogio;

// O caixa montado antes de qualquer janela: a conexão com o banco e as duas transações, a sessão
// do operador, a venda em curso e o módulo de dados, na ordem em que dependem uns dos outros. A tela de abertura
// conecta e preenche a sessão; a tela principal e os testes recebem as partes.
//
// Vida útil: a do programa. A destruição segue a ordem inversa da declaração (o módulo de dados
// antes das transações, as transações antes da conexão); as janelas que usam o caixa morrem
// antes dele. As mensagens, o pedido de fim e o relógio são serviços injetados (a produção usa
// os do sistema, os testes os gravados e parados) e devem viver mais que o caixa.
class Caixa {
public:
    Caixa(QString caminhoExecutavel, Mensagens& mensagens, FimDaAplicacao& fim, Relogio& relogio);
    Caixa(const Caixa&) = delete;
    Caixa& operator=(const Caixa&) = delete;

    const QString caminhoExecutavel;
    Mensagens& mensagens;
    FimDaAplicacao& fim;
    Relogio& relogio;
    ConexaoCaixa conexao;
    SessaoCaixa sessao;
    EstadoVenda venda;
    Tdm dm{conexao.IBD_Teste, conexao.IBTransaction1, conexao.IBT_Gen, relogio};
};
