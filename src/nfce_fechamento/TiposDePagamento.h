#pragma once

#include <QString>
#include <map>

// O tPag da NFC-e para uma forma de pagamento da retaguarda (FIX_TP_PAGTO): o que a loja pôs em
// [NFCeFormasPagamento] do INI local para o ID_TP_PAGTO, ou, sem isso, o que o nome da forma
// diz (dinheiro 01, cheque 02, cartão de crédito 03, de débito 04, crediário da loja 05,
// vale-alimentação 10, vale-refeição 11, boleto 15, PIX 17). O resto é 99 (outros), e o nome
// vai como xPag.
QString TipoDePagamento(int forma, const QString& nomeDaForma,
                        const std::map<int, QString>& daLoja = {});
