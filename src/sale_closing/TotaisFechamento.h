#pragma once

#include "Currency.h"

#include <optional>

// As contas do fechamento da venda: o subtotal com desconto e entrega, a despesa financeira do
// plano, o total da operação, o valor da parcela e, quando o caixa recebe no fechamento, o valor
// a pagar, o troco e o saldo que fica para o cliente, conforme as três caixas "Saldo Anterior",
// "Saldo Restante" e "Troco". "Valor Pago" vazio é o valor a pagar, pago exato; o troco nunca é
// negativo: o que faltou pagar não volta ao cliente.
struct EntradaTotais {
    Currency preco;    // cePreco: total dos produtos
    Currency desconto; // ceDesconto
    Currency frete;    // ceValorFrete
    bool temPlano = false;
    double despesaFinanceira = 0;      // po_despesa_financ do plano, em %
    int parcelas = 1;                  // qt_parcelas do plano
    Currency saldoAnterior;            // vl_saldo do cliente
    std::optional<Currency> valorPago; // ceValorPago; nada quando a caixa está vazia
    bool usaSaldoAnterior = false;
    bool guardaSaldoRestante = false;
    bool daTroco = true;
};

struct Totais {
    Currency valorTotal; // ceValorTotal
    Currency despesaFinanceira;
    Currency totalOperacao; // ceValorTotalOperacao
    Currency valorParcela;
    int iqtdeParcela = 1;
    bool primeiraParcelaHabilitada = false; // plano de duas parcelas ou mais
    Currency valorAPagar;
    Currency valorPago; // o pago que vale: o informado, ou o valor a pagar sem nada informado
    Currency troco;     // nunca negativo
    Currency saldoRestante;
};

Totais RecalculaTotais(const EntradaTotais& e);

// O desconto como percentual da base (os produtos que aceitam desconto), com duas casas; 0 sem
// base.
Currency PercentualDoDesconto(Currency desconto, Currency base);
// O desconto de um percentual da base, com duas casas.
Currency DescontoDoPercentual(Currency percentual, Currency base);
