#include "ColunasDaFila.h"

#include "PublicacaoDaNFCe.h"
#include "Query.h"
#include "Transaction.h"

#include <stdexcept>

bool GravaAutorizacaoNaOperacao(fb::Database& banco, const AutorizadaNaFila& autorizada)
{
    const QString& chave = autorizada.chave;
    if (chave.size() != 44)
        throw std::runtime_error(
            QStringLiteral("chave inválida na fila: %1").arg(chave).toStdString());
    fb::Transaction transacao(banco, fb::Transaction::Lock::NoWait);
    fb::Query q(banco, transacao);
    q.setSql(
        QStringLiteral("update mov_nf_comercio set st_nfe = 'A', no_protocolo_nfe = :protocolo, "
                       "dh_recebto_nfe = :recebimento, cd_chave_acesso_nfe = :chave, "
                       "id_forma_emissao_nfe = :forma, no_cod_numerico_nfe = :codigo "
                       "where id_nf_comercio = :operacao"));
    q.paramByName("protocolo").setAsString(autorizada.protocolo);
    q.paramByName("recebimento").setAsDateTime(MomentoDaSefaz(autorizada.recebimento));
    q.paramByName("chave").setAsString(chave);
    q.paramByName("forma").setAsInteger(chave.mid(34, 1).toInt());
    q.paramByName("codigo").setAsInteger(chave.mid(35, 8).toInt());
    q.paramByName("operacao").setAsInteger(autorizada.operacao);
    q.execSQL();
    const bool achou = q.rowsAffected() > 0;
    transacao.commit();
    return achou;
}
