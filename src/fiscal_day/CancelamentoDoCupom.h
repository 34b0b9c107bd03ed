#pragma once

#include "ServicosCaixa.h"

#include <QString>

// O cancelamento do último cupom fiscal, sem telas: a impressora cancela primeiro o seu último
// cupom (ou o que ficou aberto) e só então a operação dele é cancelada no banco, com o diário
// gravado antes da impressora: uma recusa da impressora (outro documento veio depois, a redução
// Z está pendente) deixa a venda fechada, e uma queda entre os dois é terminada pela conferência
// da próxima abertura. Recusado com uma venda sendo registrada na tela: a operação dela sumiria
// da tela e ficaria aberta no banco.
//
// Vida útil: a do passo que a usa; os serviços do caixa vivem mais que ela.
class CancelamentoDoCupom
{
public:
    explicit CancelamentoDoCupom(const ServicosCaixa& caixa);

    static const QString MensagemVendaEmCurso;

    // Avisa e para (ParadaSilenciosa) com uma venda em curso ou com a recusa da impressora.
    void Cancela();

private:
    struct UltimoCupom {
        QString serie;
        int coo = 0;
    };
    UltimoCupom ultimoCupomDaImpressora();
    // A operação fechada do último cupom: a da última venda desta execução, ou a que o banco
    // tem com o número e a série da impressora; 0 sem nenhuma.
    int operacaoDoCupom(const UltimoCupom& cupom);
    void cancelaNaImpressora();

    ServicosCaixa m_caixa;
};
