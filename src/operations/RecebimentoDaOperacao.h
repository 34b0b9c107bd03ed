#pragma once

#include "OperacaoGravada.h"
#include "ServicosCaixa.h"

#include <QString>

// O F12 da tela de venda, sem tela: o caixa confirma que o documento trazido foi pago. Uma
// recusa avisa o operador e termina com ParadaSilenciosa.
//
// Vida útil: a da janela "Confirmar Recebimento"; o caixa vive mais.
class RecebimentoDaOperacao
{
public:
    explicit RecebimentoDaOperacao(const ServicosCaixa& caixa);

    // As conferências do número digitado; a operação achada (o total vai para a tela).
    OperacaoGravada confere(const QString& controle);
    // Marca o recebimento (situação -2). Só a operação ainda não recebida muda: de dois caixas
    // com o mesmo documento, o segundo ouve "Recebimento já confirmado.".
    void confirma(const OperacaoGravada& op);

private:
    ServicosCaixa m_caixa;
};
