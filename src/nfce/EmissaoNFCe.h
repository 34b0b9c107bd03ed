#pragma once

#include "CertificadoA1.h"
#include "NotaConsumidor.h"
#include "QrCodeNFCe.h"

#include <QByteArray>
#include <QString>

// O documento pronto para guardar, imprimir e mandar: escrito, assinado e com o QR Code.
struct NFCeEmitida {
    QString chave;
    QByteArray xml; // NFe com infNFe, infNFeSupl e Signature
};

// Escreve, assina infNFe com o A1 e acrescenta infNFeSupl; lança ErroNaNota,
// ErroDeAssinatura ou std::invalid_argument (CSC, UF) com o motivo.
NFCeEmitida EmiteNFCe(const NotaConsumidor& nota, const CertificadoA1& a1, const CscDaLoja& csc,
                      const EnderecosDaUf& enderecos);

// Espalha o desconto da venda pelos itens na proporção do que cada um vale depois do seu próprio
// desconto, em centavos; a sobra dos arredondamentos vai para o item de maior valor. Nenhum item
// fica com desconto igual ou maior que o seu valor.
void RateiaDescontoDaVenda(std::vector<ItemDaNota>& itens, Currency descontoDaVenda);

// IBS e CBS do ano de teste (2026): CST 000, cClassTrib 000001, CBS 0,9 %, IBS da UF 0,1 %,
// IBS do município 0 %, sobre a base dada, arredondados no centavo.
IbsCbsDoItem IbsCbsDoAnoDeTeste(Currency base);
