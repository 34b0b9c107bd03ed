#include "ColunasDoCancelamento.h"

#include "Query.h"
#include "Tdm.h"
#include "UnidadeDeTrabalho.h"

void GravaCancelamentoNaOperacao(Tdm& dm, int operacao, const QString& protocolo,
                                 const QDateTime& momento, int motivo)
{
    UnidadeDeTrabalho unidade(dm.transacao());
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral("update mov_nf_comercio set st_cancel_nfe = 'S', "
                            "dh_cancel_nfe = :momento, no_prot_cancel_nfe = :protocolo, "
                            "id_motivo_cancel_nfe = coalesce(:motivo, id_motivo_cancel_nfe) "
                            "where id_nf_comercio = :id"));
    q.paramByName("momento").setAsDateTime(momento);
    q.paramByName("protocolo").setAsString(protocolo);
    q.paramByName("motivo").setValue(motivo != 0 ? fb::Value(motivo) : fb::Value());
    q.paramByName("id").setAsInteger(operacao);
    q.execSQL();
    unidade.confirma();
}
