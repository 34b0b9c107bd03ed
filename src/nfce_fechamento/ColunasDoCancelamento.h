#pragma once

#include <QDateTime>
#include <QString>

class Tdm;

// Leva à operação do banco da loja (MOV_NF_COMERCIO) o cancelamento que a SEFAZ registrou:
// ST_CANCEL_NFE "S", o momento e o protocolo do evento e o motivo (0: o que a operação já tinha).
// O cancelamento pelo F9 e a conferência da abertura gravam por aqui. Numa unidade de trabalho
// da transação do caixa, confirmada antes de voltar; a venda em si é cancelada à parte, pelo
// CancelaOperacao.
void GravaCancelamentoNaOperacao(Tdm& dm, int operacao, const QString& protocolo,
                                 const QDateTime& momento, int motivo);
