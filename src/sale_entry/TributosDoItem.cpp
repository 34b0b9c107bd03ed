/*
 * Computes an item's approximate IBPT tax load and maps a printer code to an ICMS rate.
 * CalculaTributosAproximados reads each rate it needs from TAB_NCM_NBS through AliquotaIBPT and
 * passes them to TributosPelasAliquotas, so both paths share one federal and state rule. An empty
 * NCM gives zero taxes in both.
 */
#include "TributosDoItem.h"

#include "ConversaoBr.h"
#include "Query.h"
#include "Tdm.h"

namespace
{

// True only for origins 0, 3, 4 and 5; every other number counts as imported.
bool OrigemNacional(int origem)
{
    return origem == 0 || origem == 3 || origem == 4 || origem == 5;
}

} // namespace

TributosAproximados CalculaTributosAproximados(Tdm& dm, const QString& ncm, const fb::Value& origem,
                                               Currency total, const QString& estado)
{
    if (ncm.isEmpty())
        return {};
    const QString tabela = QStringLiteral("0");
    auto aliquota = [&](const char* coluna) {
        return AliquotaIBPT(dm, coluna, ncm, tabela, estado);
    };
    // só a alíquota federal que vale para a origem é lida (nenhuma sem origem)
    const bool temOrigem = !origem.isNull();
    // Only the federal rate that will be used is queried; the other slot gets zero, which
    // TributosPelasAliquotas never reads for that origin.
    const bool nacional = temOrigem && OrigemNacional(origem.toInt());
    return TributosPelasAliquotas(
        ncm, origem, total, nacional ? aliquota("PO_ALIQ_NAC") : Currency(),
        temOrigem && !nacional ? aliquota("PO_ALIQ_IMP") : Currency(), aliquota("PO_ALIQ_EST"));
}

TributosAproximados TributosPelasAliquotas(const QString& ncm, const fb::Value& origem,
                                           Currency total, Currency nacional, Currency importado,
                                           Currency estadual)
{
    TributosAproximados t;
    if (ncm.isEmpty())
        return t;
    if (!origem.isNull()) {
        const Currency aliquota = OrigemNacional(origem.toInt()) ? nacional : importado;
        // Example: total 50,00 at a 10 rate gives 50 × 10 ÷ 100 = 5,00, computed in double and
        // turned back into Currency.
        t.federal = Currency::fromDouble(total.toDouble() * aliquota.toDouble() / 100);
    }
    t.estadual = Currency::fromDouble(total.toDouble() * estadual.toDouble() / 100);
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
    // Only the first row is read; with no row the result is zero, the same as a 0% rate.
    return q.isEmpty() ? Currency() : q.fieldByName(coluna).asCurrency();
}

fb::Value AliquotaDoCodigoImpressora(const QString& codigo)
{
    if (codigo.isEmpty())
        return fb::Value();
    // These three codes map to rate 0; any other non-empty text is parsed as a number.
    if (codigo == u"II" || codigo == u"SS" || codigo == u"FF")
        return 0;
    return TextoParaCurrency(codigo);
}
