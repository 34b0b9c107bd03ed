#pragma once

#include "Currency.h"

#include <cstddef>

struct EstadoVenda;
struct FormaPagamento;

// Os números do pagamento em diversas formas (" Detalhes do Pagamento"), em dinheiro exato: o
// total da operação, o que foi recebido nas formas, o que falta e o troco. Vivem na tela de
// fechamento e começam zerados com ela; o diálogo os mostra e as funções abaixo os mudam.
struct ValoresPagamento {
    static constexpr int FormaDinheiro = -4;

    Currency itValorTotal;
    Currency itValorRecebido;
    Currency itValorRestante; // total − recebido; negativo quando sobra
    Currency itValorTroco;    // o troco ao fechar o diálogo

    // O que falta receber para mostrar e sugerir: nunca negativo.
    Currency restanteMostrado() const;
    // O recebido além do total: nunca negativo.
    Currency troco() const;
    // O diálogo fecha sem nada recebido, sem total ou com o total todo recebido.
    bool podeFechar() const;
    // Refaz o restante a partir do total e do recebido.
    void atualiza() { itValorRestante = itValorTotal - itValorRecebido; }
    // Ao fechar: o troco guardado é o calculado aqui, nunca o texto de um rótulo.
    void fecha() { itValorTroco = troco(); }
};

// Uma forma entra nas formas da venda: o dinheiro tem uma entrada só (um segundo valor em
// dinheiro soma ao primeiro) e o total em dinheiro da venda segue a entrada dele.
void IncluiForma(EstadoVenda& venda, ValoresPagamento& valores, const FormaPagamento& forma);
// A forma da linha sai das formas da venda, e o valor dela do recebido (e do dinheiro).
void ExcluiForma(EstadoVenda& venda, ValoresPagamento& valores, std::size_t linha);
