#include "ClassificacaoICMS.h"

#include "FormatFloat.h"
#include "Tdm.h"
#include "Texto.h"

QString CodigoImpressora(int cst, double aliquota)
{
    switch (cst) {
    case 0:
    case 10:
    case 20:
        return FormatFloat(QStringLiteral("00.00"), aliquota);
    case 30:
    case 40:
    case 41:
    case 50:
        return QStringLiteral("II");
    case 51:
    case 90:
        return QStringLiteral("SS");
    case 60:
    case 70:
        return QStringLiteral("FF");
    default:
        return QString();
    }
}

ClassificacaoICMS ClassificaICMS(Tdm& dm, int produto, int naturezaOperacao,
                                 const QString& estado, const QDate& hoje, int regraAnterior)
{
    ClassificacaoICMS r;
    r.regra = regraAnterior;
    fb::Query qryProduto(dm.banco(), dm.transacao());
    dm.AbreSQL(qryProduto,
               QStringLiteral(" select cp.id_produto, cp.cd_produto, cp.id_grupo_icms from "
                              "cad_produto cp where cp.id_produto = :produto"),
               {{"produto", produto}});
    const fb::Field grupo = qryProduto.fieldByName("id_grupo_icms");
    if (qryProduto.isEmpty() || grupo.isNull())
        return r; // sem grupo de ICMS o filtro não teria valor: o produto fica sem regra

    // Os valores vão como parâmetros: o comando é o mesmo a cada item e é preparado uma vez.
    fb::Query& regra = dm.IBQRegra;
    regra.close();
    regra.clearSql();
    regra.setSql(
        QStringLiteral(" SELECT trg.*, tri.cd_csosn FROM tab_regra_grupo trg inner join "
                       "tab_nat_operacao tno on tno.id_nat_operacao = :natureza") +
        QStringLiteral(" INNER JOIN tab_regra_icms tri on (tri.id_regra_icms = trg.id_regra_icms)") +
        QStringLiteral(" WHERE ((trg.id_grupo_icms = :grupo) or (trg.id_grupo_icms is null))") +
        QStringLiteral(" AND ((trg.cd_sg_estado like '%' || :estado || '%') or "
                       "(trg.cd_sg_estado is null))") +
        QStringLiteral(" AND ((trg.ct_consumidor_revendedor = 'C') or "
                       "(trg.ct_consumidor_revendedor = 'T' ))") +
        QStringLiteral(" AND ((trg.cd_nat_operacao like  '%'||tno.cd_interno||';%') or "
                       "(trg.cd_nat_operacao is null))") +
        QStringLiteral(" AND (((cast(:hoje as date) >= trg.dt_validade_inicial) or "
                       "(trg.dt_validade_inicial is null))") +
        QStringLiteral(" and ((cast(:hoje as date) <= trg.dt_validade_final) or "
                       "(trg.dt_validade_final is null)))") +
        // o id desempata duas regras da mesma prioridade, como na leitura do item
        QStringLiteral(" ORDER BY trg.no_prioridade asc, trg.id_regra_icms"));
    regra.paramByName("natureza").setAsInteger(naturezaOperacao);
    regra.paramByName("grupo").setAsInteger(grupo.asInteger());
    regra.paramByName("estado").setAsString(estado);
    regra.paramByName("hoje").setAsDate(hoje);
    regra.open();
    if (regra.isEmpty())
        return r;
    r.regra = regra.fieldByName("id_regra_icms").asInteger();
    r.csosn = regra.fieldByName("cd_csosn").asString();

    regra.close();
    regra.setSql(QStringLiteral(" SELECT tab_regra_icms.*, fix_tribut_icms.ds_tribut_icms  FROM "
                                "tab_regra_icms  LEFT JOIN fix_tribut_icms ON "
                                "(fix_tribut_icms.id_tribut_icms = "
                                "tab_regra_icms.id_tribut_icms)  WHERE id_regra_icms = :regra"));
    regra.paramByName("regra").setAsInteger(r.regra);
    regra.open();
    if (!regra.isEmpty() && !regra.fieldByName("id_tribut_icms").isNull()) {
        r.tributacao = regra.fieldByName("id_tribut_icms").asInteger();
        r.codigo = CodigoImpressora(r.tributacao, regra.fieldByName("po_aliq_icms").asDouble());
    }
    return r;
}
