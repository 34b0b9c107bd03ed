#pragma once

#include "ClienteNFCe.h"

#include <QByteArray>
#include <QString>
#include <optional>

// O que veio de mandar uma NFC-e assinada ao autorizador, já decidido para quem emite.
struct EnvioDaNFCe {
    enum class Fim {
        Autorizada,
        Rejeitada,  // o autorizador respondeu e não autorizou: o código e o texto dizem por quê
        SemResposta // nada se sabe (rede, espera, TLS, lote ainda em processamento)
    };
    Fim fim = Fim::SemResposta;
    QString chave; // a chave autorizada
    QString protocolo, recebimento;
    QByteArray nfeProc;
    int codigo = 0;
    QString motivo;
    QString mensagem;            // para o operador e o log
    bool podeTerChegado = false; // sem resposta, mas o pedido pode estar no autorizador
};

// Manda a NFC-e num lote síncrono e segue o que o manual manda fazer com a resposta: o lote
// recebido para depois (103) é consultado pelo recibo; a duplicidade (204, e 539 da mesma
// chave) é um reenvio que o autorizador já tinha, por isso a chave é consultada e o protocolo
// vem da consulta. Não lança.
EnvioDaNFCe EnviaNFCe(ClienteNFCe& cliente, const QString& chave, const QByteArray& xmlAssinado,
                      qint64 idLote);

// Consulta a chave e, quando a SEFAZ a tem autorizada, monta o nfeProc com o documento dado.
// Rejeitada quando a SEFAZ respondeu que não a tem (217) ou a tem noutra situação.
EnvioDaNFCe ConsultaNFCe(ClienteNFCe& cliente, const QString& chave, const QByteArray& xmlAssinado);

// O número do lote: o da nota com os segundos do momento, que não se repete num caixa.
qint64 NumeroDoLote(int numeroDaNota, const QDateTime& momento);
