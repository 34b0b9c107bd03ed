#include "LeituraDoItem.h"

#include "Query.h"
#include "RegraICMSVigente.h"
#include "Tdm.h"

namespace
{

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
    return QStringLiteral(
               "select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, cp.id_origem_merc, "
               "cp.ds_codigo_ipi, cp.vl_venda, cp.vl_custo, cpe.qt_estoque_atual, "
               "case when (select first 1 st_converter_produto_composto from tab_parametro) = 'S' "
               "and exists (select 1 from tab_produto_materia_prima tpmp where tpmp.id_produto = "
               "cp.id_produto) then 1 else 0 end as converte_kit, ") +
           ibpt("po_aliq_nac") + QStringLiteral(" as ibpt_nac, ") + ibpt("po_aliq_imp") +
           QStringLiteral(" as ibpt_imp, ") + ibpt("po_aliq_est") +
           QStringLiteral(" as ibpt_est from cad_produto cp ") +
           (soVendavel ? QStringLiteral("inner") : QStringLiteral("left")) +
           QStringLiteral(
               " join cad_produto_estoque cpe on cpe.id_produto = cp.id_produto where ") +
           (soVendavel
                ? QStringLiteral("(cp.st_produto_ativo is null or cp.st_produto_ativo <> 'N') and ")
                : QString()) +
           filtro;
}

std::optional<DadosDoItem> le(Tdm& dm, const QString& filtro, bool soVendavel,
                              const fb::Value& valor, const ChaveDoItem& chave)
{
    // O produto, a regra e o preço do mesmo produto, cada um pelo seu comando de sempre, numa
    // tabela derivada: o Firebird 3 não correlaciona tabelas derivadas, e cada uma acha o produto
    // pelo mesmo filtro.
    const QString sql =
        QStringLiteral(
            "select prod.*, regra.id, regra.id_grupo_icms, regra.id_regra_icms, regra.cd_csosn, "
            "regra.id_tribut_icms, regra.po_aliq_icms, regra.po_reducao_icms, "
            "regra.po_val_agregado, regra.tx_msg_fisco, regra.ds_tribut_icms, "
            "preco.vl_promocao, preco.promocional, preco.vl_tipo from (%1) prod left join (%2) "
            "regra on regra.id = prod.id_produto left join (%3) preco on preco.id_produto = "
            "prod.id_produto")
            .arg(comando(filtro, soVendavel),
                 ComandoDaRegraICMS(QStringLiteral("(select cp.id_produto as id from cad_produto "
                                                   "cp where ") +
                                    filtro + u')'),
                 ComandoDoPreco(filtro));
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(sql);
    q.paramByName("chave").setValue(valor);
    q.paramByName("estado").setAsString(chave.estado);
    DefineSeletorDaRegra(q, chave.naturezaICMS, chave.estado, chave.hoje);
    q.paramByName("quantidade").setAsDouble(chave.quantidade);
    q.paramByName("hoje").setAsDate(chave.hoje);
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
    d.vlVenda = q.fieldByName("vl_venda").asCurrency();
    d.vlCusto = q.fieldByName("vl_custo").asCurrency();
    d.converteKit = q.fieldByName("converte_kit").asInteger() == 1;
    d.ibptNacional = q.fieldByName("ibpt_nac").asCurrency();
    d.ibptImportado = q.fieldByName("ibpt_imp").asCurrency();
    d.ibptEstadual = q.fieldByName("ibpt_est").asCurrency();
    const RegraICMSVigente regra = RegraDaLinha(q);
    d.temRegraICMS = regra.achada();
    d.icms = ClassificacaoDaRegra(regra, 0);
    d.preco = PrecoDaLinha(q);
    return d;
}

} // namespace

std::optional<DadosDoItem> LeItemPeloCodigo(Tdm& dm, const char* coluna, const QString& codigo,
                                            const ChaveDoItem& chave)
{
    return le(dm, QStringLiteral("cp.") + QLatin1String(coluna) + QStringLiteral(" = :chave"), true,
              fb::Value(codigo), chave);
}

std::optional<DadosDoItem> LeItemPeloId(Tdm& dm, int idProduto, const ChaveDoItem& chave)
{
    return le(dm, QStringLiteral("cp.id_produto = :chave"), false, fb::Value(idProduto), chave);
}
