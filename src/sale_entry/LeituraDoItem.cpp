#include "LeituraDoItem.h"

#include "Query.h"
#include "Tdm.h"

namespace {

// A regra de ICMS do produto (a primeira pela prioridade), como na classificação do item. A
// mesma subconsulta dá cada coluna da regra: o servidor a resolve por índices, sem ida e volta.
QString regra(const QString& coluna)
{
    return QStringLiteral(
               "(select first 1 %1 from tab_regra_grupo trg "
               "inner join tab_nat_operacao tno on tno.id_nat_operacao = :natureza_icms "
               "inner join tab_regra_icms tri on tri.id_regra_icms = trg.id_regra_icms "
               "where cp.id_grupo_icms is not null "
               "and (trg.id_grupo_icms = cp.id_grupo_icms or trg.id_grupo_icms is null) "
               "and (trg.cd_sg_estado like '%' || :estado || '%' or trg.cd_sg_estado is null) "
               "and (trg.ct_consumidor_revendedor = 'C' or trg.ct_consumidor_revendedor = 'T') "
               "and (trg.cd_nat_operacao like '%' || tno.cd_interno || ';%' or "
               "trg.cd_nat_operacao is null) "
               "and (cast(:hoje as date) >= trg.dt_validade_inicial or trg.dt_validade_inicial is null) "
               "and (cast(:hoje as date) <= trg.dt_validade_final or trg.dt_validade_final is null) "
               "order by trg.no_prioridade, trg.id_regra_icms)")
        .arg(coluna);
}

QString ibpt(const char* coluna)
{
    return QStringLiteral("(select first 1 n.%1 from tab_ncm_nbs n where n.cd_ncm_nbs = "
                          "cp.ds_codigo_ipi and n.cd_tabela in ('0') and n.sg_estado = :estado)")
        .arg(QLatin1String(coluna));
}

// Pelo código digitado, só o produto vendável (ativo, com estoque); pelo id (o item escolhido na
// confirmação), o produto como está.
QString comando(const QString& filtro, bool soVendavel)
{
    const QString regraDoItem = regra(QStringLiteral("trg.id_regra_icms"));
    return QStringLiteral(
               "select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, cp.id_origem_merc, "
               "cp.ds_codigo_ipi, cp.vl_venda, cp.vl_custo, cpe.qt_estoque_atual, "
               "case ftp.id_tp_preco when 1 then cp.vl_compra when 2 then cp.vl_custo "
               "when 3 then cp.vl_minimo when 4 then cp.vl_maximo when 5 then cp.vl_atacado "
               "when 6 then cp.vl_venda when 8 then (select first 1 pq.pc_venda from "
               "cad_produto_preco_qtd pq where pq.id_produto = cp.id_produto and pq.qt_minima <= "
               ":quantidade order by pq.qt_minima desc) end as vl_preco, "
               "case when (select first 1 st_converter_produto_composto from tab_parametro) = 'S' "
               "and exists (select 1 from tab_produto_materia_prima tpmp where tpmp.id_produto = "
               "cp.id_produto) then 1 else 0 end as converte_kit, ") +
           regraDoItem + QStringLiteral(" as id_regra_icms, ") +
           regra(QStringLiteral("tri.cd_csosn")) + QStringLiteral(" as cd_csosn, ") +
           QStringLiteral("(select ri.id_tribut_icms from tab_regra_icms ri where ri.id_regra_icms = ") +
           regraDoItem + QStringLiteral(") as id_tribut_icms, ") +
           QStringLiteral("(select ri.po_aliq_icms from tab_regra_icms ri where ri.id_regra_icms = ") +
           regraDoItem + QStringLiteral(") as po_aliq_icms, ") + ibpt("po_aliq_nac") +
           QStringLiteral(" as ibpt_nac, ") + ibpt("po_aliq_imp") + QStringLiteral(" as ibpt_imp, ") +
           ibpt("po_aliq_est") +
           QStringLiteral(" as ibpt_est from cad_produto cp ") +
           (soVendavel ? QStringLiteral("inner") : QStringLiteral("left")) +
           QStringLiteral(" join cad_produto_estoque cpe on cpe.id_produto = cp.id_produto "
                          "left join tab_nat_operacao tnp on tnp.id_nat_operacao = :natureza_preco "
                          "left join fix_tp_preco ftp on ftp.id_tp_preco = tnp.id_tp_preco where ") +
           (soVendavel ? QStringLiteral("(cp.st_produto_ativo is null or cp.st_produto_ativo <> 'N') and ")
                       : QString()) +
           filtro;
}

std::optional<DadosDoItem> le(Tdm& dm, const QString& filtro, bool soVendavel,
                              const fb::Value& valor, const ChaveDoItem& chave)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(comando(filtro, soVendavel));
    q.paramByName("chave").setValue(valor);
    q.paramByName("natureza_preco").setAsInteger(chave.naturezaPreco);
    q.paramByName("natureza_icms").setAsInteger(chave.naturezaICMS);
    q.paramByName("estado").setAsString(chave.estado);
    q.paramByName("hoje").setAsDate(chave.hoje);
    q.paramByName("quantidade").setAsDouble(chave.quantidade);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    DadosDoItem d;
    d.idProduto = q.fieldByName("id_produto").asInteger();
    d.cdProduto = q.fieldByName("cd_produto").asString();
    d.nmReduzido = q.fieldByName("nm_produto_reduzido").asString();
    d.idOrigemMerc = q.fieldByName("id_origem_merc").value();
    d.ncm = q.fieldByName("ds_codigo_ipi").asString();
    d.estoque = q.fieldByName("qt_estoque_atual").asCurrency();
    d.preco = q.fieldByName("vl_preco").asCurrency();
    d.vlVenda = q.fieldByName("vl_venda").asCurrency();
    d.vlCusto = q.fieldByName("vl_custo").asCurrency();
    d.converteKit = q.fieldByName("converte_kit").asInteger() == 1;
    d.temRegraICMS = !q.fieldByName("id_regra_icms").isNull();
    if (d.temRegraICMS) {
        d.icms.regra = q.fieldByName("id_regra_icms").asInteger();
        d.icms.csosn = q.fieldByName("cd_csosn").asString();
        if (!q.fieldByName("id_tribut_icms").isNull()) {
            d.icms.tributacao = q.fieldByName("id_tribut_icms").asInteger();
            d.icms.codigo =
                CodigoImpressora(d.icms.tributacao, q.fieldByName("po_aliq_icms").asDouble());
        }
    }
    d.ibptNacional = q.fieldByName("ibpt_nac").asCurrency();
    d.ibptImportado = q.fieldByName("ibpt_imp").asCurrency();
    d.ibptEstadual = q.fieldByName("ibpt_est").asCurrency();
    return d;
}

} // namespace

std::optional<DadosDoItem> LeItemPeloCodigo(Tdm& dm, const char* coluna, const QString& codigo,
                                            const ChaveDoItem& chave)
{
    return le(dm, QStringLiteral("cp.") + QLatin1String(coluna) + QStringLiteral(" = :chave"),
              true, fb::Value(codigo), chave);
}

std::optional<DadosDoItem> LeItemPeloId(Tdm& dm, int idProduto, const ChaveDoItem& chave)
{
    return le(dm, QStringLiteral("cp.id_produto = :chave"), false, fb::Value(idProduto), chave);
}
