#include "RegraICMSVigente.h"

#include "FormatFloat.h"
#include "Query.h"
#include "Tdm.h"

namespace
{

// O seletor correlacionado ao produto lido na mesma consulta: um produto sem grupo não tem
// regra, e a regra geral (nenhum produto) casa só com os seletores sem grupo.
const QString Comando = QStringLiteral(
    "select p.cd_produto, p.id_grupo_icms, tri.id_regra_icms, tri.cd_csosn, tri.id_tribut_icms, "
    "tri.po_aliq_icms, tri.po_reducao_icms, tri.po_val_agregado, tri.tx_msg_fisco, "
    "fti.ds_tribut_icms from ("
    "select cp.cd_produto, cp.id_grupo_icms, "
    "(select first 1 trg.id_regra_icms from tab_regra_grupo trg "
    "inner join tab_nat_operacao tno on tno.id_nat_operacao = :natureza "
    "inner join tab_regra_icms r on r.id_regra_icms = trg.id_regra_icms "
    "where (cp.id_grupo_icms is not null or :produto = -1) "
    "and (trg.id_grupo_icms = cp.id_grupo_icms or trg.id_grupo_icms is null) "
    "and (trg.cd_sg_estado like '%' || :estado || '%' or trg.cd_sg_estado is null) "
    "and (trg.ct_consumidor_revendedor = 'C' or trg.ct_consumidor_revendedor = 'T') "
    "and (trg.cd_nat_operacao like '%' || tno.cd_interno || ';%' or trg.cd_nat_operacao is null) "
    "and (cast(:dia as date) >= trg.dt_validade_inicial or trg.dt_validade_inicial is null) "
    "and (cast(:dia as date) <= trg.dt_validade_final or trg.dt_validade_final is null) "
    "order by trg.no_prioridade, trg.id_regra_icms) as id_regra "
    "from rdb$database left join cad_produto cp on cp.id_produto = :produto) p "
    "left join tab_regra_icms tri on tri.id_regra_icms = p.id_regra "
    "left join fix_tribut_icms fti on fti.id_tribut_icms = tri.id_tribut_icms");

} // namespace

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

QString RegraICMSVigente::aviso() const
{
    switch (falta) {
    case Falta::Grupo:
        return QStringLiteral("O Produto ") + cdProduto +
               QStringLiteral(" não possui Grupo de ICMS cadastrado");
    case Falta::Regra:
        return QStringLiteral("O Produto ") + cdProduto +
               QStringLiteral(" não possui Regra de ICMS cadastrado");
    case Falta::Nenhuma:
        break;
    }
    return QString();
}

RegraICMSVigente ResolveRegraICMS(Tdm& dm, int produto, int natureza, const QString& estado,
                                  const QDate& dia)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(Comando);
    q.paramByName("produto").setAsInteger(produto);
    q.paramByName("natureza").setAsInteger(natureza);
    q.paramByName("estado").setAsString(estado);
    q.paramByName("dia").setAsDate(dia);
    q.open();
    RegraICMSVigente r;
    r.cdProduto = q.fieldByName("cd_produto").asString();
    const bool geral = produto == RegraICMSVigente::Geral;
    if (!geral && q.fieldByName("id_grupo_icms").isNull()) {
        r.falta = RegraICMSVigente::Falta::Grupo;
        return r;
    }
    r.grupo = geral ? RegraICMSVigente::Geral : q.fieldByName("id_grupo_icms").asInteger();
    if (q.fieldByName("id_regra_icms").isNull())
        return r; // Falta::Regra
    r.falta = RegraICMSVigente::Falta::Nenhuma;
    r.regra = q.fieldByName("id_regra_icms").asInteger();
    r.csosn = q.fieldByName("cd_csosn").asString();
    r.aliquota = q.fieldByName("po_aliq_icms").asCurrency();
    r.reducao = q.fieldByName("po_reducao_icms").asCurrency();
    r.mva = q.fieldByName("po_val_agregado").asCurrency();
    r.mensagemFisco = q.fieldByName("tx_msg_fisco").asString();
    const QString texto = q.fieldByName("ds_tribut_icms").asString();
    if (!texto.trimmed().isEmpty())
        r.tipoTributacao = texto.left(2);
    r.temTributacao = !q.fieldByName("id_tribut_icms").isNull();
    if (r.temTributacao) {
        r.tributacao = q.fieldByName("id_tribut_icms").asInteger();
        r.codigoImpressora = CodigoImpressora(r.tributacao, r.aliquota.toDouble());
    }
    return r;
}
