#pragma once

#include "ServicosCaixa.h"

// O cancelamento do último cupom fiscal, sem telas: a operação dele é cancelada no banco e a
// impressora cancela o seu último cupom (ou o que ficou aberto). Recusado com uma venda sendo
// registrada na tela: a operação dela sumiria da tela e ficaria aberta no banco.
//
// Vida útil: a do passo que a usa; os serviços do caixa vivem mais que ela.
class CancelamentoDoCupom
{
public:
    explicit CancelamentoDoCupom(const ServicosCaixa& caixa);

    static const QString MensagemVendaEmCurso;

    // Avisa e para (ParadaSilenciosa) com uma venda em curso. A falha do banco é mostrada
    // depois de a impressora cancelar.
    void Cancela();

private:
    ServicosCaixa m_caixa;
};
