#pragma once

#include "ServicosCaixa.h"

#include <QString>
#include <optional>

class TelaDeVenda;

// Uma operação gravada na tela de venda como a operação em curso: a bobina com o cabeçalho da
// natureza e os itens, a operação corrente do módulo de dados lida de novo do banco, o contador
// de itens e o total. Devolve o número de itens.
int CarregaOperacaoNaTela(const ServicosCaixa& caixa, TelaDeVenda& tela, int id);

// O F5 da tela de venda, sem tela: achar a operação pelo número de controle, conferir que ela
// ainda pode ser trabalhada neste caixa e por este operador, e carregá-la na tela de venda. Uma
// recusa avisa o operador e termina com ParadaSilenciosa.
//
// Vida útil: a da janela "Abrir Operação"; o caixa e a tela de venda vivem mais.
class AberturaDeOperacao
{
public:
    AberturaDeOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela);

    // A operação que a prévia mostra: o número lido como na abertura (o código curto é código
    // curto), sem as conferências. Nada quando não há.
    std::optional<int> operacaoDaPrevia(const QString& controle);
    // As conferências do F5; devolve o id da operação.
    int confere(const QString& controle);
    // A operação na tela de venda, e o evento 2 no log. O pedido fechado no balcão sem cupom
    // fiscal volta antes a ser uma operação aberta, para ser fechado no cupom.
    void carrega(int id);

private:
    void reabrePedidoSemCupom(int id);
    bool temParcelaBaixada(int id);
    bool operadorPodeAbrir(int id);

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
};
