#pragma once

#include "LojaNFCe.h"

// O que a abertura do caixa faz com uma NFC-e que um fechamento deixou no meio, diante da
// situação da operação no banco da loja (ID_ST_NF: 1 aberta, 3 fechada, 4 cancelada; 0 a
// operação sumiu). Sem banco nem impressora: uma tabela de casos o testa.
//
// - Reservado: o número não chegou a documento nenhum. Ele não volta à numeração (outro caixa
//   ou a retaguarda podem tê-lo visto na operação): vai para a inutilização, que a transmissão
//   fará; a venda aberta é cancelada, como a do cupom que não saiu. A operação que a tela está
//   fechando agora fica como está: o F11 dela reusa o número.
// - Assinado: o documento existe e vale; o DANFE sai uma vez e a venda é concluída.
// - Imprimindo: o DANFE pode ter saído; não sai de novo (o operador reimprime pelo F9 se não
//   saiu) e a venda é concluída.
// - Impresso: só falta concluir.
// - Enviando: o pedido de autorização pode ter chegado ao autorizador; antes de qualquer outro
//   passo a chave é consultada (nunca reenviada às cegas), e a resposta da consulta dá o novo
//   estado, que se planeja de novo.
// Uma nota assinada de uma venda cancelada no banco não é impressa: o operador é avisado de que
// ela pede o cancelamento.
struct PassosDaNFCe {
    bool consulta = false;
    bool cancelaVenda = false;
    bool inutiliza = false;
    bool imprime = false;
    bool conclui = false;        // a venda no banco da loja (ICMS, fechada, log)
    bool marcaConcluido = false; // no banco das NFC-e
    bool avisaDanfeIncerto = false;
    bool avisaVendaCancelada = false;
    bool operator==(const PassosDaNFCe&) const = default;
};

PassosDaNFCe PlanejaNFCe(EstadoDaNFCe estado, int situacaoNoBanco, bool daTela);
