#pragma once

#include "EmissaoNFCe.h"

#include <QTimeZone>

// Uma NFC-e de uma venda à vista, emitida normal (tpEmis 1) no momento dado, assinada com o A1
// da AC de teste: o documento que o autorizador de teste recebe.
inline NFCeEmitida EmiteNFCeDeTeste(const CertificadoA1& a1, const QDateTime& emissao, int numero,
                                    int codigoNumerico = 73950164)
{
    NotaConsumidor n;
    n.emitente.cnpj = QStringLiteral("12345678000195");
    n.emitente.inscricaoEstadual = QStringLiteral("111222333444");
    n.emitente.razaoSocial = QStringLiteral("LOJA TESTE COMÉRCIO LTDA");
    n.emitente.endereco = {QStringLiteral("RUA DAS FLORES"),
                           QStringLiteral("100"),
                           {},
                           QStringLiteral("CENTRO"),
                           3550308,
                           QStringLiteral("SAO PAULO"),
                           QStringLiteral("SP"),
                           QStringLiteral("01001000"),
                           {}};
    n.emissao = emissao.toTimeZone(QTimeZone(-3 * 3600));
    n.tipoEmissao = 1;
    n.serie = 3;
    n.numero = numero;
    n.codigoNumerico = codigoNumerico;
    n.versaoAplicativo = QStringLiteral("tarmelipdv 1.0");
    ItemDaNota i;
    i.codigo = QStringLiteral("1001");
    i.gtin = QStringLiteral("7891234567895");
    i.descricao = QStringLiteral("AÇÚCAR CRISTAL 1KG");
    i.ncm = QStringLiteral("17019900");
    i.cfop = QStringLiteral("5102");
    i.unidade = QStringLiteral("UN");
    i.quantidade = Currency::fromEscalado(20000);
    i.unitario = Currency::fromEscalado(52500);
    i.bruto = Currency::fromEscalado(105000);
    i.icms.cst = QStringLiteral("00");
    i.icms.base = i.bruto;
    i.icms.aliquota = Currency::fromEscalado(180000);
    i.icms.valor = Currency::fromEscalado(18900);
    i.tributosAproximados = Currency::fromEscalado(33000);
    n.itens = {i};
    PagamentoDaNota p;
    p.tipo = QStringLiteral("01");
    p.valor = Currency::fromEscalado(200000);
    n.pagamentos = {p};
    n.troco = Currency::fromEscalado(95000);
    return EmiteNFCe(
        n, a1, {QStringLiteral("000002"), QStringLiteral("CSC-DE-TESTE-0123456789ABCDEFGHIJKLM")},
        EnderecosNFCe(QStringLiteral("SP"), 2));
}
