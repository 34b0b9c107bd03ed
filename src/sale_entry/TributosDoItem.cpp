#include "TributosDoItem.h"

#include "ConversaoBr.h"
#include "Query.h"
#include "Tdm.h"

TributosAproximados CalculaTributosAproximados(Tdm& dm, const QString& ncm, const fb::Value& origem,
                                               Currency total, const QString& estado)
{
    TributosAproximados t;
    if (ncm.isEmpty())
        return t;
    const QString tabela = QStringLiteral("0");
    if (!origem.isNull()) {
        const int o = origem.toInt();
        const bool nacional = o == 0 || o == 3 || o == 4 || o == 5;
        const Currency aliquota =
            AliquotaIBPT(dm, nacional ? "PO_ALIQ_NAC" : "PO_ALIQ_IMP", ncm, tabela, estado);
        t.federal = Currency::fromDouble(total.toDouble() * aliquota.toDouble() / 100);
    }
    t.estadual = Currency::fromDouble(
        total.toDouble() * AliquotaIBPT(dm, "PO_ALIQ_EST", ncm, tabela, estado).toDouble() / 100);
    return t;
}

Currency AliquotaIBPT(Tdm& dm, const QString& coluna, const QString& ncm, const QString& tabela,
                      const QString& estado)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral(" select ID_NCM_NBS, PO_ALIQ_NAC, PO_ALIQ_IMP, PO_ALIQ_EST, "
                            "PO_ALIQ_MUN from tab_ncm_nbs where cd_ncm_nbs = :ncm and cd_tabela "
                            "in (:tabela) and sg_estado = :estado"));
    q.paramByName("ncm").setAsString(ncm);
    q.paramByName("tabela").setAsString(tabela);
    q.paramByName("estado").setAsString(estado);
    q.open();
    return q.isEmpty() ? Currency() : q.fieldByName(coluna).asCurrency();
}

fb::Value AliquotaDoCodigoImpressora(const QString& codigo)
{
    if (codigo.isEmpty())
        return fb::Value();
    if (codigo == u"II" || codigo == u"SS" || codigo == u"FF")
        return 0;
    return TextoParaCurrency(codigo);
}
