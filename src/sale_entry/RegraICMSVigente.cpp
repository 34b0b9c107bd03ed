#include "RegraICMSVigente.h"

#include "FormatFloat.h"
#include "Query.h"
#include "Tdm.h"

namespace
{

// O seletor correlacionado a cada produto lido na mesma consulta: um produto sem grupo não tem
// regra, e a regra geral (o produto -1, que nenhum cadastro tem) casa só com os seletores sem
// grupo. Os produtos vêm de `origem`, uma tabela derivada com a coluna "id": um só produto, ou
// os de uma operação com a regra geral junto.
} // namespace

QString ComandoDaRegraICMS(const QString& origem)
{
    return QStringLiteral(
               "select p.id, p.cd_produto, p.id_grupo_icms, tri.id_regra_icms, tri.cd_csosn, "
               "tri.id_tribut_icms, tri.po_aliq_icms, tri.po_reducao_icms, tri.po_val_agregado, "
               // a mensagem vem como texto na linha: um blob custaria idas e voltas a mais por
               // regra
               "cast(substring(tri.tx_msg_fisco from 1 for 4000) as varchar(4000)) as "
               "tx_msg_fisco, fti.ds_tribut_icms from ("
               "select ids.id, cp.cd_produto, cp.id_grupo_icms, "
               "(select first 1 trg.id_regra_icms from tab_regra_grupo trg "
               "inner join tab_nat_operacao tno on tno.id_nat_operacao = :natureza "
               "inner join tab_regra_icms r on r.id_regra_icms = trg.id_regra_icms "
               "where (cp.id_grupo_icms is not null or ids.id = -1) "
               "and (trg.id_grupo_icms = cp.id_grupo_icms or trg.id_grupo_icms is null) "
               "and (trg.cd_sg_estado like '%' || :estado || '%' or trg.cd_sg_estado is null) "
               "and (trg.ct_consumidor_revendedor = 'C' or trg.ct_consumidor_revendedor = 'T') "
               "and (trg.cd_nat_operacao like '%' || tno.cd_interno || ';%' or "
               "trg.cd_nat_operacao is null) "
               "and (cast(:dia as date) >= trg.dt_validade_inicial or trg.dt_validade_inicial is "
               "null) "
               "and (cast(:dia as date) <= trg.dt_validade_final or trg.dt_validade_final is null) "
               "order by trg.no_prioridade, trg.id_regra_icms) as id_regra "
               "from %1 ids left join cad_produto cp on cp.id_produto = ids.id) p "
               "left join tab_regra_icms tri on tri.id_regra_icms = p.id_regra "
               "left join fix_tribut_icms fti on fti.id_tribut_icms = tri.id_tribut_icms")
        .arg(origem);
}

namespace
{

const QString UmProduto = ComandoDaRegraICMS(
    QStringLiteral("(select cast(:produto as integer) as id from rdb$database)"));
const QString ProdutosDaOperacao = ComandoDaRegraICMS(QStringLiteral(
    "(select distinct id_produto as id from mov_nf_comercio_item where id_nf_comercio = "
    ":operacao union select -1 from rdb$database)"));

} // namespace

RegraICMSVigente RegraDaLinha(fb::Query& q)
{
    RegraICMSVigente r;
    r.cdProduto = q.fieldByName("cd_produto").asString();
    const bool geral = q.fieldByName("id").asInteger() == RegraICMSVigente::Geral;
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

void DefineSeletorDaRegra(fb::Query& q, int natureza, const QString& estado, const QDate& dia)
{
    q.paramByName("natureza").setAsInteger(natureza);
    q.paramByName("estado").setAsString(estado);
    q.paramByName("dia").setAsDate(dia);
}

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
    q.setSql(UmProduto);
    q.paramByName("produto").setAsInteger(produto);
    DefineSeletorDaRegra(q, natureza, estado, dia);
    q.open();
    return RegraDaLinha(q);
}

std::map<int, RegraICMSVigente> ResolveRegrasICMSDaOperacao(Tdm& dm, int operacao, int natureza,
                                                            const QString& estado, const QDate& dia)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(ProdutosDaOperacao);
    q.paramByName("operacao").setAsInteger(operacao);
    DefineSeletorDaRegra(q, natureza, estado, dia);
    q.open();
    std::map<int, RegraICMSVigente> regras;
    for (q.first(); !q.eof(); q.next())
        regras[q.fieldByName("id").asInteger()] = RegraDaLinha(q);
    return regras;
}

const std::map<int, RegraICMSVigente>& RegrasDoFechamento::daOperacao(Tdm& dm, int operacao,
                                                                      int natureza,
                                                                      const QString& estado,
                                                                      const QDate& dia)
{
    if (operacao != m_operacao || natureza != m_natureza || estado != m_estado || dia != m_dia ||
        !m_lidas) {
        m_regras = ResolveRegrasICMSDaOperacao(dm, operacao, natureza, estado, dia);
        m_operacao = operacao;
        m_natureza = natureza;
        m_estado = estado;
        m_dia = dia;
        m_lidas = true;
    }
    return m_regras;
}

const RegraICMSVigente& RegrasDoFechamento::regra(Tdm& dm, int produto, int natureza,
                                                  const QString& estado, const QDate& dia)
{
    if (m_operacao != 0) {
        const auto& regras = daOperacao(dm, m_operacao, natureza, estado, dia);
        if (auto achada = regras.find(produto); achada != regras.end())
            return achada->second;
    }
    // fora de um fechamento, ou um produto de fora da operação (a conferência de outra venda)
    m_avulsa = ResolveRegraICMS(dm, produto, natureza, estado, dia);
    return m_avulsa;
}

void RegrasDoFechamento::comeca(int operacao)
{
    esquece();
    m_operacao = operacao;
    ++m_fechamento;
}

void RegrasDoFechamento::esquece() noexcept
{
    m_operacao = 0;
    m_lidas = false;
    m_regras.clear();
}
