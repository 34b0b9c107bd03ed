#pragma once

#include "Currency.h"

#include <QDateTime>
#include <QString>
#include <stdexcept>
#include <vector>

// O XML que não serve para um DANFE NFC-e (mal formado, de outro modelo, sem o grupo do QR Code
// ou com um protocolo que não autoriza): a mensagem já em português, para o operador.
class DocumentoDoDanfeInvalido : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ItemDoDanfe {
    int numero = 0; // nItem
    QString codigo, descricao, unidade;
    Currency quantidade, unitario, total, desconto; // qCom, vUnCom, vProd, vDesc
};

struct PagamentoDoDanfe {
    QString tipo;      // tPag
    QString descricao; // o nome do meio de pagamento (xPag quando o tipo é 99)
    Currency valor;    // vPag
};

// O que o DANFE NFC-e mostra, tirado do XML da nota tal como foi emitida (e do protocolo, quando
// é um nfeProc). Nada aqui vem de fora do documento: o DANFE não pode dizer o que a nota não diz.
struct DocumentoDoDanfe {
    QString chave; // 44 caracteres, sem o "NFe" do Id
    int ambiente = 0;
    int tipoEmissao = 0;
    int numero = 0;
    int serie = 0;
    QDateTime emissao; // no fuso que a nota traz

    QString emitenteNome, emitenteCnpj, emitenteIe, emitenteEndereco;

    QString consumidorTipo; // "CPF", "CNPJ", "idEstrangeiro" ou vazio (não identificado)
    QString consumidorDocumento, consumidorNome;

    std::vector<ItemDoDanfe> itens;
    Currency valorProdutos, desconto, acrescimos, valorAPagar, tributos, troco;
    std::vector<PagamentoDoDanfe> pagamentos;
    QString informacoesComplementares;

    QString qrCode, urlChave;

    QString protocolo; // vazio sem o protNFe
    QDateTime autorizacao;

    bool homologacao() const { return ambiente == 2; }
    bool emContingencia() const { return tipoEmissao == 9; }
    bool autorizada() const { return !protocolo.isEmpty(); }
    bool consumidorIdentificado() const { return !consumidorTipo.isEmpty(); }
};

// Lê uma NFC-e (raiz NFe) ou uma NFC-e com o protocolo (raiz nfeProc), em texto. Lança
// DocumentoDoDanfeInvalido quando o texto não é uma NFC-e que se possa imprimir.
DocumentoDoDanfe LeDocumentoDoDanfe(const QString& xml);

// O nome do meio de pagamento pelo código tPag da nota.
QString NomeDoMeioDePagamento(const QString& tPag);
