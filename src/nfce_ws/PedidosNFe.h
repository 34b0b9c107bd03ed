#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// As mensagens de cada serviço (leiaute 4.00; eventos 1.00), sem assinatura; quem assina o
// evento e a inutilização é o cliente, com o A1 da loja. Lançam std::invalid_argument com o
// motivo em português quando um dado não cabe no leiaute.

QByteArray PedidoDeStatus(int ambiente, int codigoUf);

// Lote de uma NFC-e só, com resposta síncrona (indSinc 1) como a NFC-e pede.
QByteArray PedidoDeAutorizacao(const QByteArray& nfeAssinada, qint64 idLote);

QByteArray PedidoDeRecibo(int ambiente, const QString& recibo);

QByteArray PedidoDeConsulta(int ambiente, const QString& chave);

// O evento de cancelamento (110111) da NFC-e autorizada.
struct PedidoDeCancelamento {
    QString chave;
    QString cnpj;
    QString protocolo;     // nProt da autorização
    QString justificativa; // 15 a 255 caracteres
    int ambiente = 2;
    int sequencia = 1; // nSeqEvento
    QDateTime momento; // dhEvento, com o fuso da UF
};

// envEvento com um evento; a chave dá o cOrgao (a UF de quem autorizou).
QByteArray PedidoDeCancelamentoSemAssinatura(const PedidoDeCancelamento& pedido, qint64 idLote);

// A faixa de números de uma série que nunca vai ser usada.
struct PedidoDeInutilizacao {
    int codigoUf = 0;
    int ano = 0; // com quatro dígitos; vão os dois últimos
    QString cnpj;
    int modelo = 65;
    int serie = 0;
    int numeroInicial = 0;
    int numeroFinal = 0;
    QString justificativa; // 15 a 255 caracteres
    int ambiente = 2;
};

// "ID" + cUF + ano + CNPJ + modelo + série (3) + número inicial (9) + número final (9).
QString IdDaInutilizacao(const PedidoDeInutilizacao& pedido);

QByteArray PedidoDeInutilizacaoSemAssinatura(const PedidoDeInutilizacao& pedido);

// A justificativa como o leiaute aceita: brancos das pontas fora e brancos seguidos num só;
// lança std::invalid_argument fora de 15 a 255 caracteres ou com um caractere que o leiaute
// não aceita (só o Latin-1).
QString JustificativaValida(const QString& texto);
