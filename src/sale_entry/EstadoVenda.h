#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <map>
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
    // A chave da próxima operação, já tirada do gerador (0: nenhuma): a tela a reserva enquanto
    // espera o cliente, e o primeiro item a usa.
    int chaveReservada = 0;
    int ultimoidNFComercio = 0;
    int idNFComercioUltimoCupomFiscal = 0;
    int itematual = 0;
    bool CupomInternoAberto = false;
    // O total da operação: a soma de itensGravados, refeita por TotalizaVenda depois de cada
    // mudança dos itens, nunca somada aos poucos. O F11 põe nele, antes do fechamento, o que
    // o banco cobra.
    Currency total;
    // Os itens gravados da operação na tela: número do item → o total gravado dele, líquido do
    // desconto. Vem do que o registro acabou de gravar e das linhas que a abertura já lê: o total
    // não custa uma ida ao banco a cada item.
    std::map<int, Currency> itensGravados;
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
    Currency totalMostrado() const { return EmCentavos(total); }
    // Um valor em centavos, meio centavo para longe do zero: como a tela o mostra e como o banco
    // grava um total de duas casas.
    static Currency EmCentavos(Currency valor)
    {
        const int64_t e = valor.escalado();
        return Currency::fromEscalado((e >= 0 ? e + 50 : e - 50) / 100 * 100);
    }
    // O total do item sendo registrado: quantidade × unitário (lbTotal1). Não mexe no total da
    // operação: o item entra nele quando está gravado.
    void calculaItem() { totalItem = Currency::fromDouble(unitario.toDouble() * dQuantidade); }
    // O item `numero` está gravado com este total (e este desconto): o banco o guarda com duas
    // casas, e é esse o valor que conta.
    void itemGravado(int numero, Currency totalGravado, Currency desconto = Currency())
    {
        itensGravados[numero] = EmCentavos(totalGravado) - EmCentavos(desconto);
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
