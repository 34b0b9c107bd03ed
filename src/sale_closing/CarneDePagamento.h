#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <vector>

class Tdm;

// O carnê de pagamento de uma venda a prazo (natureza do modelo 40) como dados: o cabeçalho com a
// loja, o cliente e a compra, e uma conta a receber por parcela, na ordem dos vencimentos. A tela
// o desenha (a prévia de impressão e o PDF).
struct ParcelaDoCarne {
    QDate emissao;
    QString documento; // NO_DOCUMENTO
    QDate vencimento;
    Currency valor;
    QString texto; // "n de N"
};

struct DadosDoCarne {
    QString empresa, empresaPesquisa, endereco, cidadeUF, fone;
    QString cliente;
    QDate dataDaCompra; // a emissão da primeira parcela
    QString serie;
    int numero = 0;
    Currency total;
    QString plano;
    int parcelasDoPlano = 0;
    std::vector<ParcelaDoCarne> parcelas;
};

DadosDoCarne LeDadosDoCarne(Tdm& dm, int idOperacao);
