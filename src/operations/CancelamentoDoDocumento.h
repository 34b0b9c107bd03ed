#pragma once

#include "ServicosCaixa.h"

class TelaDeVenda;

// O F7 da tela de venda, sem tela: a operação em curso cancelada com um motivo (lista 45). Os
// itens são apagados e a operação fica com os valores zerados, a situação 4 e o motivo, tudo
// numa gravação só; depois, o evento 5 no log e a tela de venda vazia. Uma operação que outro
// caixa fechou, cancelou ou está fechando não é tocada: o operador é avisado e ela sai da tela.
//
// Vida útil: a da janela "Cancelamento do Documento"; o caixa e a tela de venda vivem mais.
class CancelamentoDoDocumento
{
public:
    CancelamentoDoDocumento(const ServicosCaixa& caixa, TelaDeVenda& tela);

    // Os motivos em IBQ_MotivoCancelamento, em ordem alfabética.
    void abreMotivos();
    // motivo 0: nenhum escolhido (aviso e ParadaSilenciosa).
    void cancela(int motivo);

private:
    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
};
