#pragma once

#include "CertificadoA1.h"

#include <QByteArray>
#include <QString>

// A assinatura XMLDSig envelopada do manual da NF-e, feita com a xmlsec1 (motor OpenSSL): o
// elemento assinado pelo seu atributo Id (Reference URI "#Id"), C14N 1.0 sem comentários, a
// transformação enveloped-signature, RSA-SHA1 e resumo SHA1, o certificado do titular em
// KeyInfo/X509Data. A Signature entra como último filho do pai do elemento: NFe para infNFe,
// evento para infEvento, inutNFe para infInut.

// Assina o primeiro elemento `elemento` (nome local) do documento; lança ErroDeAssinatura.
QByteArray AssinaXml(const QByteArray& xml, const QString& elemento, const CertificadoA1& a1);

struct ResultadoDaVerificacao {
    bool valida = false;
    QString motivo; // vazio quando valida
};

// Confere a assinatura do elemento com a cadeia que termina na AC confiável dada (PEM): a
// referência tem de apontar o Id do elemento, o resumo e a assinatura têm de bater e o
// certificado tem de vir da AC.
ResultadoDaVerificacao VerificaAssinatura(const QByteArray& xml, const QString& elemento,
                                          const QString& acConfiavelPem);

// O DigestValue (Base64) da assinatura do documento; vazio sem assinatura.
QString ResumoDaAssinatura(const QByteArray& xmlAssinado);
