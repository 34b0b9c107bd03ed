#pragma once

#include "ClienteNFCe.h"
#include "LojaNFCe.h"

#include <QStringList>
#include <vector>

// Os números marcados para a inutilização em faixas de números seguidos da mesma série.
std::vector<FaixaInutilizada> FaixasParaInutilizar(const std::vector<DocumentoGuardado>& marcados);

struct InutilizacaoFeita {
    int faixas = 0;     // inutilizadas agora
    QStringList falhas; // a faixa e o motivo, em português
};

// Pede à SEFAZ a inutilização de cada faixa marcada no banco próprio e grava a faixa, a
// justificativa e o protocolo. Uma faixa que a SEFAZ já tinha inutilizada (256) é gravada com o
// que a resposta trouxe. O CNPJ vem das chaves já emitidas neste caixa. Não lança.
// `reservadosAntesDe`, quando válido, deixa de fora os números reservados nesse dia ou depois.
InutilizacaoFeita InutilizaMarcados(ClienteNFCe& cliente, LojaNFCe& loja,
                                    const QString& justificativa, const QDateTime& agora,
                                    const QDate& reservadosAntesDe = QDate());
