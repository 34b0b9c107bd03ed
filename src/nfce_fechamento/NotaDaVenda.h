#pragma once

#include "ConfiguracaoNFCe.h"
#include "Currency.h"
#include "NotaConsumidor.h"

#include <QDate>
#include <QString>
#include <vector>

class CalculoICMS;
class Tdm;

// Uma forma de pagamento como o fechamento a recebeu.
struct PagamentoDaVenda {
    int forma = 0; // ID_TP_PAGTO
    QString nome;  // DS_TP_PAGTO
    Currency valor;
    bool aPrazo = false;
};

// O que a NFC-e precisa da venda além do banco: o que a tela do fechamento decidiu.
struct VendaParaNota {
    int operacao = 0;
    int empresa = 0;
    int natureza = 0;
    QString uf; // o estado do caixa, o das regras de ICMS
    QDate diaDosTributos;
    QString documentoCliente; // CPF ou CNPJ, com ou sem pontuação; vazio sem consumidor
    Currency descontoDaVenda;
    std::vector<PagamentoDaVenda> pagamentos;
    Currency troco;
};

// A venda gravada como a NFC-e a descreve: emitente (CAD_PESSOA da empresa, o endereço, a IE e
// o regime), consumidor, itens (código, GTIN quando o código é um EAN, NCM, CFOP da natureza, o
// ICMS que o cálculo do fechamento gravou no item, o desconto do item mais a parte do da
// venda, os tributos aproximados) e pagamentos. Número, série, emissão e contingência ficam com
// quem emite. Lança ErroNaNota quando falta à venda o que o documento exige.
//
// Deve ser chamada depois de CalculoICMS::Calcular da operação: o CST, a alíquota e o valor do
// ICMS vêm dos itens gravados.
NotaConsumidor NotaDaVenda(Tdm& dm, CalculoICMS& icms, const VendaParaNota& venda,
                           const ConfiguracaoNFCe& configuracao);

// O CST do ICMS de uma NFC-e de regime normal para a tributação do item (ID_TRIBUT_ICMS): a
// venda a consumidor só leva 00, 20, 40, 41, 50, 60 e 90; o 10, o 30, o 51 e o 70 vão como 90.
QString CstParaConsumidor(int tributacao);
// O CSOSN de uma NFC-e do Simples: o da regra do item, com 201, 202 e 203 (ST com MVA, que não
// cabem numa venda a consumidor) como 900; sem regra, o que a tributação do item indica.
QString CsosnParaConsumidor(const QString& daRegra, int tributacao);
// O CFOP do item: o da natureza, com 5102 → 5405 e 5101 → 5401 quando o ICMS do item já foi
// retido por substituição (CST 60, CSOSN 500), que é o que o manual pede.
QString CfopDoItem(const QString& daNatureza, bool substituicao);
