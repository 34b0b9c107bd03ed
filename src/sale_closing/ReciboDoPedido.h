#pragma once

#include "Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// O pedido (recibo de 40 colunas) que a impressora de pedidos imprime no fim de cada venda: os
// dados de uma venda fechada e a montagem das linhas, sem banco e sem porta.

struct ItemDoRecibo {
    QString nome;   // NM_PRODUTO
    QString codigo; // CD_PRODUTO
    QString local;  // CD_LOCAL
    Currency quantidade;
    Currency unitario;
};

struct ParcelaDoRecibo {
    QDate vencimento;
    Currency valor; // VL_BAIXA
    QString forma;
};

struct DadosDoRecibo {
    QString empresa, foneEmpresa, enderecoEmpresa, cidadeEmpresa;
    QString cliente;
    QString titulo;           // nm_impressao da natureza
    QString textoFinal;       // tx_final da natureza
    int copias = 1;           // qt_copias da natureza
    bool imprimeLocal = true; // st_imprimir_local da natureza não é "N"
    QDateTime agora;
    QString documento; // série, espaço e o número formatado "000,000"
    QString vendedor;
    QString mascaraQuantidade, mascaraValor;
    int margemSuperior = 0; // linhas (fix_modelo_doc 43)
    int tipoImpressora = 0; // ID_IMPRESSORA de fix_modelo_doc 43: 3 corta com GS V B
    std::vector<ItemDoRecibo> itens;
    Currency desconto, porcentagemDesconto, frete;
    QString nomeDoFrete;
    Currency valorTotal; // produtos - desconto + frete
    Currency pago, troco;
    int forma = 0; // -10: diversas formas
    QString nomeDaForma, nomeDoPlano;
    int parcelas = 1;
    Currency valorParcela;
    Currency totalOperacao;              // com a despesa financeira do plano
    std::vector<ParcelaDoRecibo> contas; // diversas formas: as contas a receber da venda
    Currency saldoAnterior, saldoRestante;
    QString referencia; // DS_PEDIDO_CLIENTE
    int controle = 0;   // ID_NF_COMERCIO
};

// As linhas de uma via, sem a quebra de linha e sem o corte do papel.
QStringList LinhasDoRecibo(const DadosDoRecibo& d);

// Os bytes que vão à porta: cada via com as suas linhas (terminadas em CR LF), as linhas da margem
// e o corte da família da impressora, na página de código dada ("windows-1252" se vazia). Nada
// quando as cópias são 0 ou menos.
QByteArray ReciboParaAPorta(const DadosDoRecibo& d, const QString& paginaDeCodigo);

// O texto na página de código: "windows-1252" (e "cp1252") por tabela própria, as demais pelo
// Qt; uma página desconhecida lança std::invalid_argument.
QByteArray CodificaParaAPorta(const QString& texto, const QString& paginaDeCodigo);
