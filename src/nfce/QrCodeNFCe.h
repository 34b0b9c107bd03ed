#pragma once

#include "Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// O QR Code da NFC-e na versão 2 (NT 2015.002 e o Manual do DANFE NFC-e e QR Code 5.0), a que
// usa o CSC da loja: forma on-line (tpEmis 1) e forma off-line (tpEmis 9, com o dia, o valor
// e o DigestValue da assinatura). A versão 3 (NT 2025.001) troca o CSC por uma assinatura dos
// parâmetros; fica para quando a loja deixar o CSC.

// O Código de Segurança do Contribuinte e o seu identificador, do INI local.
struct CscDaLoja {
    QString identificador; // idToken, "000001" ou "1": vai sem os zeros à esquerda
    QString codigo;        // o CSC, segredo entre a loja e a SEFAZ
};

// Os dois endereços que a NFC-e leva: o do QR Code e o da consulta pela chave (urlChave).
struct EnderecosDaUf {
    QString qrCode;
    QString consulta;
};

// Os endereços da UF no ambiente (1 produção, 2 homologação); lança std::invalid_argument
// para uma UF fora da tabela, com o nome dela.
EnderecosDaUf EnderecosNFCe(const QString& uf, int ambiente);

struct DadosDoQrCode {
    QString chave;
    int ambiente = 2;
    int tipoEmissao = 9;
    QDateTime emissao;    // só o dia entra, na forma off-line
    Currency valorDaNota; // vNF, na forma off-line
    QString resumo;       // DigestValue (Base64) da assinatura, na forma off-line
};

// O conteúdo do QR Code (a URL com "?p="), já com o hash; lança std::invalid_argument quando
// falta o CSC.
QString MontaQrCode(const DadosDoQrCode& dados, const CscDaLoja& csc, const QString& urlQrCode);

// Acrescenta infNFeSupl (qrCode e urlChave) entre infNFe e Signature do XML já assinado,
// lendo dele a chave, o ambiente, o tipo de emissão, a emissão, o vNF e o DigestValue.
// A assinatura só cobre infNFe, por isso ela continua valendo.
QByteArray AcrescentaQrCode(const QByteArray& xmlAssinado, const CscDaLoja& csc,
                            const EnderecosDaUf& enderecos);
