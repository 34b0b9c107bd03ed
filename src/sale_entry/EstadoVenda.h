#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <vector>

// Uma forma de pagamento da venda que está sendo fechada.
struct FormaPagamento {
    int idForma = 0;
    QString DesForma;
    QDate dtVencimento;
    Currency VlrRecebido;
    QString codBanco;
    QString NumeroCheque;
};

// O estado da venda em curso no caixa, como dados: a operação aberta, o contador de itens, o
// item sendo registrado, o cupom, o total da operação, as formas de pagamento do fechamento e os
// campos de trabalho dos tributos. As telas o mostram e os caminhos o mudam; nenhuma tela guarda
// uma cópia em texto (o total que lbTotal2 mostra é `total`, nunca o texto do rótulo lido de
// volta).
//
// Vida útil: a do caixa, que é o dono; as telas recebem uma referência.
struct EstadoVenda {
    // Largura da bobina na tela, em colunas.
    static constexpr int ColunasBobina = 47;
    // As letras com que a descrição de um produto vendido pode começar.
    static inline const QString LetrasIniciais =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVXZWYabcdefghijklmnopqrstuvxzwy");

    // ---- a operação
    int idNFComercio = 0;
    int ultimoidNFComercio = 0;
    int idNFComercioUltimoCupomFiscal = 0;
    int itematual = 0;
    bool CupomInternoAberto = false;
    Currency total; // total da operação (a soma dos itens gravados)
    QString sSubTotal;
    int iNaturezaOperacao = 0;

    // ---- o item sendo registrado
    int idProduto = 0;
    int idOrigemMerc = 0;
    QString sCdProduto;
    double dQuantidade = 1;
    Currency unitario; // o preço unitário que vale, como lbUnitario o mostra
    QString unitarioFormatado = QStringLiteral("0,00"); // o texto de lbUnitario
    QString descricao;                                  // a descrição do item (lbDescricao)
    Currency totalItem;                                 // quantidade × unitário (lbTotal1)
    bool bExibeImage = false;

    // ---- o cupom e a impressora
    QString cNumeroCupom;
    QDate DataAberturaCupom;
    bool primeiravenda = false;
    QString numeroserieimpressora;
    QString Aliquota;
    int Decimal = 2;
    QString TipoDesconto;
    Currency ValorDesconto;

    // ---- o fechamento
    std::vector<FormaPagamento> cdsFormas;
    Currency itValorTotalDinheiro; // o valor da entrada em dinheiro de cdsFormas

    // ---- campos de trabalho dos tributos
    int iRegraICMS = 0;
    QString sCodigoCSOSN;

    // ---- da natureza do caixa e do parâmetro da loja, lidos na ativação
    QString sNomeImpressao;
    QString sST_ESTOQUE_DISPONIVEL;
    QString sST_VERIFICA_ESTOQUE;
    QString sMascaraQtde;
    QString sMascaraValor;

    // O total da operação como lbTotal2 o mostra: em centavos, meio centavo para longe do zero.
    Currency totalMostrado() const
    {
        const int64_t e = total.escalado();
        return Currency::fromEscalado((e >= 0 ? e + 50 : e - 50) / 100 * 100);
    }
    // O total do item sendo registrado: quantidade × unitário (lbTotal1). Não mexe no total da
    // operação: a quantidade mudada (F4) antes de um Enter não é um item vendido.
    void calculaItem() { totalItem = Currency::fromDouble(unitario.toDouble() * dQuantidade); }
    // O item que vai ser gravado entra no total da operação.
    void AtualizaValores()
    {
        calculaItem();
        total = total + totalItem;
    }
    // A "limpeza da entrada": quantidade 1, sem preço nem descrição.
    void limpaEntrada()
    {
        dQuantidade = 1;
        unitario = Currency();
        unitarioFormatado = QStringLiteral("0,00");
        totalItem = Currency();
        descricao.clear();
    }
};
