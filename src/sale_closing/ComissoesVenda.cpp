/*
 * Computes the figures a closed sale carries beyond its items, and marks each item as an atypical
 * sale or not. BaseComissao reads the saved row. CalculaComissoes writes into the edit buffer of
 * dm.operacao: the salesperson's commission data, the tax expense, the commission base and the
 * sale result. GravaComissoes runs that calculation and then saves and confirms the buffer.
 * VerificaVendaAtipica loads the operation into the same dm.operacao, compares each item's
 * quantity with the normal sale of its product, may ask the operator through the callback, and
 * writes every flag at the end in one unit of work.
 */
#include "ComissoesVenda.h"

#include "ComandosEmBloco.h"

#include "FormatFloat.h"
#include "OperacaoCorrente.h"
#include "Query.h"
#include "Tdm.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

#include <map>
#include <vector>

// Reads the stored row, not the edit buffer. Example: vl_produtos 1000, vl_desconto 50, and
// freight included in prices 30 give 920.
Currency BaseComissao(Tdm& dm, int idNFComercio)
{
    fb::Query q(dm.banco(), dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral(" select nf.vl_desconto, nf.vl_produtos, (select SUM(qt_produto * "
                       "vl_frete_unit) from mov_nf_comercio_item where id_nf_comercio = "
                       "nf.id_nf_comercio and ST_FRETE_INCLUSO = 'S') as Valor from "
                       "mov_nf_comercio nf where nf.id_nf_comercio = :id"),
        {{"id", fb::Value(idNFComercio)}});
    // With no row for the id, the base is a zero Currency.
    if (q.isEmpty())
        return Currency();
    const Currency frete = q.fieldByName("Valor").asCurrency();
    return q.fieldByName("vl_produtos").asCurrency() - q.fieldByName("vl_desconto").asCurrency() -
           frete;
}

// The calculation has to fill the buffer before gravaEConfirma, or the values saved would be the
// ones left in the buffer.
void GravaComissoes(Tdm& dm)
{
    CalculaComissoes(dm);
    dm.operacao.gravaEConfirma();
}

void CalculaComissoes(Tdm& dm)
{
    OperacaoCorrente& nf = dm.operacao;
    // The buffer goes into edit first because every later step writes fields of nf.
    nf.edita();
    // O vendedor, o regime da empresa e os itens da venda numa leitura só; produtos e desconto
    // são os da operação em edição (os que vão ser gravados).
    fb::Query q(dm.banco(), dm.transacao());
    // Selecting from rdb$database with left joins always yields one row, even when the salesperson
    // or the company is not found; their columns then come back null. The qtde column counts the
    // items whose product has no positive vl_minimo.
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral(
            " select v.id_pessoa as tem_vendedor, v.ID_VENDEDOR, v.ID_REPRESENTANTE, "
            "v.ID_COMISSIONADO3, v.ID_COMISSIONADO4, v.ID_COMISSIONADO5, v.PO_COMISSAO, "
            "v.PO_COMISS_SUPER, v.PO_COMISSAO3, v.PO_COMISSAO4, v.PO_COMISSAO5, v.ST_CREDITO_FAT, "
            "v.ST_COMIISAO_AD2, v.ST_COMIISAO_AD3, v.ST_COMIISAO_AD4, v.ST_COMIISAO_AD5, "
            "v.ST_CREDITO_FAT2, v.ST_CREDITO_FAT3, v.ST_CREDITO_FAT4, v.ST_CREDITO_FAT5, "
            "e.id_regime_tributario, e.po_aliquota_simples, e.po_aliquota_pis, "
            "e.po_aliquota_cofins, e.po_aliquota_csll, e.po_aliquota_ir, "
            "(select count(*) from mov_nf_comercio_item mci inner join cad_produto cp on "
            "(cp.id_produto = mci.id_produto) where mci.id_nf_comercio = :id and "
            "Coalesce(cp.vl_minimo, 0) <= 0) as qtde, (select first 1 po_despesa_extra_venda from "
            "tab_parametro) as po_despesa_extra_venda, (select SUM(mci.qt_produto * cp.vl_minimo) "
            "from mov_nf_comercio_item mci inner join cad_produto cp on (cp.id_produto = "
            "mci.id_produto) where mci.id_nf_comercio = :id) as VL_MINIMO, (select SUM(qt_produto "
            "* vl_frete_unit) from mov_nf_comercio_item where id_nf_comercio = :id and "
            "ST_FRETE_INCLUSO = 'S') as frete from rdb$database left join cad_pessoa v on "
            "v.id_pessoa = :vendedor left join cad_pessoa e on e.id_pessoa = :empresa"),
        {{"vendedor", fb::Value(nf.campo("ID_VENDEDOR").asInteger())},
         {"empresa", fb::Value(nf.campo("ID_EMPRESA").asInteger())},
         {"id", fb::Value(nf.campo("ID_NF_COMERCIO").asInteger())}});
    // Each pair is a destination field of the operation and a source column of the salesperson's
    // register. These are written only when the source is nonzero, so an id already on the
    // operation is kept otherwise.
    const std::pair<const char*, const char*> comissionados[] = {
        {"ID_VENDEDOR2", "ID_REPRESENTANTE"},
        {"ID_VENDEDOR3", "ID_COMISSIONADO3"},
        {"ID_VENDEDOR4", "ID_COMISSIONADO4"},
        {"ID_VENDEDOR5", "ID_COMISSIONADO5"}};
    // Unlike the ids, these are copied unconditionally, so a null in the register overwrites the
    // operation's value with null.
    const std::pair<const char*, const char*> copiados[] = {
        {"PO_COMISSAO", "PO_COMISSAO"},         {"PO_COMISSAO2", "PO_COMISS_SUPER"},
        {"PO_COMISSAO3", "PO_COMISSAO3"},       {"PO_COMISSAO4", "PO_COMISSAO4"},
        {"PO_COMISSAO5", "PO_COMISSAO5"},       {"ST_COMISSAO_AD2", "ST_COMIISAO_AD2"},
        {"ST_COMISSAO_AD3", "ST_COMIISAO_AD3"}, {"ST_COMISSAO_AD4", "ST_COMIISAO_AD4"},
        {"ST_COMISSAO_AD5", "ST_COMIISAO_AD5"}, {"ST_CREDITO_FAT", "ST_CREDITO_FAT"},
        {"ST_CREDITO_FAT2", "ST_CREDITO_FAT2"}, {"ST_CREDITO_FAT3", "ST_CREDITO_FAT3"},
        {"ST_CREDITO_FAT4", "ST_CREDITO_FAT4"}, {"ST_CREDITO_FAT5", "ST_CREDITO_FAT5"}};
    // tem_vendedor is null when the left join found no salesperson; then nothing is copied and the
    // operation keeps its own commission fields.
    if (!q.fieldByName("tem_vendedor").isNull()) {
        for (const auto& [destino, origem] : comissionados) {
            const int pessoa = q.fieldByName(QString::fromLatin1(origem)).asInteger();
            if (pessoa != 0)
                nf.campo(QString::fromLatin1(destino)).setAsInteger(pessoa);
        }
        for (const auto& [destino, origem] : copiados)
            nf.campo(QString::fromLatin1(destino))
                .setValue(q.fieldByName(QString::fromLatin1(origem)).value());
    }

    const Currency total = nf.campo("VL_TOTAL_NF").asCurrency();
    const Currency ipi = nf.campo("VL_IPI").asCurrency();
    const Currency icms = nf.campo("VL_ICMS").asCurrency();
    const Currency icmsSubst = nf.campo("VL_ICMS_SUBST").asCurrency();
    Currency despesa;
    // Regime code -158 uses the single simples rate, with ICMS left out. Example: total 1000 at 6%
    // plus IPI 10 plus ICMS ST 20 gives 90.
    if (q.fieldByName("id_regime_tributario").asInteger() == -158) {
        despesa = total * (q.fieldByName("po_aliquota_simples").asDouble() / 100) + ipi + icmsSubst;
    } else {
        // Any other regime adds the four federal rates and then ICMS too. Example: rates summing
        // to 10% on 1000, IPI 10, ICMS ST 20 and ICMS 50 give 180.
        const double aliquotas = q.fieldByName("po_aliquota_pis").asDouble() +
                                 q.fieldByName("po_aliquota_cofins").asDouble() +
                                 q.fieldByName("po_aliquota_csll").asDouble() +
                                 q.fieldByName("po_aliquota_ir").asDouble();
        despesa = total * (aliquotas / 100) + ipi + icmsSubst + icms;
    }
    nf.campo("VL_DESPESA_IMPOSTO").setAsCurrency(despesa);

    // The result is computed only when every item's product has a positive minimum value.
    // Otherwise the result is zero and VL_BASE_COMISSAO keeps whatever it held.
    if (q.fieldByName("qtde").asInteger() == 0) {
        const double extra = q.fieldByName("po_despesa_extra_venda").asDouble();
        const Currency minimo = q.fieldByName("VL_MINIMO").asCurrency();
        const Currency base = nf.campo("VL_PRODUTOS").asCurrency() -
                              nf.campo("VL_DESCONTO").asCurrency() -
                              q.fieldByName("frete").asCurrency();
        nf.campo("VL_BASE_COMISSAO").setAsCurrency(base);
        // Example: base 920, tax expense 90, 2% extra expense on a total of 1000 (20) and minimum
        // value 600 give a result of 210.
        nf.campo("VL_RESULTADO_VENDA")
            .setAsCurrency(base - despesa - total * (extra / 100) - minimo);
    } else {
        nf.campo("VL_RESULTADO_VENDA").setAsCurrency(Currency());
    }
}

// The text uses "\r\r" and "\r\n" as line breaks, and both numbers are shown with two decimals and
// thousands grouping. The caller in the closing converts the breaks before showing the text.
QString PerguntaVendaAtipica(const QString& codigo, const QString& nome, const QString& unidade,
                             double quantidade, Currency normal)
{
    return QStringLiteral("A qtde vendida do produto ") + codigo + QStringLiteral(" - ") + nome +
           QStringLiteral("  ") + QStringLiteral("foi de ") +
           FormatFloat(QStringLiteral("###,###,##0.00"), quantidade) + QStringLiteral(" ") +
           unidade + QStringLiteral(" sendo que a venda normal é de até ") +
           FormatFloat(QStringLiteral("###,###,##0.00"), normal) + QStringLiteral(" ") + unidade +
           QStringLiteral(".") + QStringLiteral("\r\r") +
           QStringLiteral("Deseja Marcar esta venda como atípica? ") + QStringLiteral("\r\n") +
           QStringLiteral("Digite S para Sim ou N para Não.");
}

void VerificaVendaAtipica(Tdm& dm, int idNFComercio, const PerguntaAtipica& pergunta)
{
    OperacaoCorrente& nf = dm.operacao;
    // If the load fails, no item flag is touched, not even the reset to "N".
    if (!nf.carrega(idNFComercio))
        return; // sem a operação, sem itens a marcar
    const QDate emissao = nf.campo("DT_EMISSAO").asDate();
    // O que a natureza diz da venda atípica e a venda normal de todos os produtos da operação
    // numa leitura só: a primeira linha da demanda de cada produto vale; sem linha, a venda normal
    // é 0. Um mês sem operações de venda dá divisor zero: conta como venda normal 0 em vez de
    // parar o fechamento com o erro do servidor.
    fb::Query q(dm.banco(), dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral(
            " select nat.ST_MARCAR_ATIPICA, nat.ST_VENDA_ATACADO, nat.VL_FATOR_ATIPICA, "
            "nat.ST_CONFIRMAR_ATIPICA, dem.ID_PRODUTO, case when nat.ST_VENDA_ATACADO = 'S' then "
            "Coalesce( ( coalesce(dem.qt_venda_atacado, 0) / "
            "nullif(coalesce(dem.qt_operacao_venda_atacado, 0 ), 0) ) * cast(nat.VL_FATOR_ATIPICA "
            "as double precision), 0) else Coalesce( ( ( coalesce(dem.qt_venda, 0) - "
            "coalesce(dem.qt_venda_atacado, 0 ) )/  nullif( coalesce(dem.qt_operacao_venda, 0) - "
            "coalesce(dem.qt_operacao_venda_atacado, 0), 0) ) * cast(nat.VL_FATOR_ATIPICA as "
            "double precision), 0) end as Valor_normal from TAB_NAT_OPERACAO nat left join "
            "mov_demanda_produto dem on nat.ST_MARCAR_ATIPICA = 'S' and dem.NO_MES = :mes and "
            "dem.no_ano = :ano and dem.ID_PRODUTO in (select id_produto from mov_nf_comercio_item "
            "where id_nf_comercio = :id) where nat.ID_NAT_OPERACAO = :natureza"),
        {{"mes", fb::Value(emissao.month())},
         {"ano", fb::Value(emissao.year() - 1)},
         {"id", fb::Value(idNFComercio)},
         {"natureza", fb::Value(nf.campo("ID_NAT_OPERACAO").asInteger())}});
    // Both flags come from the natureza row, which every result row repeats, so reading them on
    // the current row is enough.
    const bool marca = q.fieldByName("ST_MARCAR_ATIPICA").asString() == u"S";
    const bool confirma = q.fieldByName("ST_CONFIRMAR_ATIPICA").asString() == u"S";
    std::map<int, Currency> normais;
    // Rows with a null ID_PRODUTO are skipped; they are the single row the left join returns when
    // the natureza does not mark atypical sales or no demand row matched.
    for (q.first(); !q.eof(); q.next())
        if (!q.fieldByName("ID_PRODUTO").isNull())
            normais.try_emplace(
                q.fieldByName("ID_PRODUTO").asInteger(),
                q.fieldByName("Valor_normal").isNull()
                    ? Currency()
                    : Currency::fromDouble(q.fieldByName("Valor_normal").asDouble()));
    fb::Query& itens = dm.ItensDaOperacao(idNFComercio);
    // A product absent from the map gets a normal sale of zero, and zero never marks an item.
    auto vendaNormal = [&](int produto) {
        const auto n = normais.find(produto);
        return n != normais.end() ? n->second : Currency();
    };
    std::vector<int> atipicos;
    for (itens.first(); !itens.eof(); itens.next()) {
        QString decisao = QStringLiteral("N");
        const int produto = itens.fieldByName("ID_PRODUTO").asInteger();
        const double quantidade = itens.fieldByName("QT_PRODUTO").asDouble();
        // An item becomes "S" only when marking is on, its normal sale is positive and its
        // quantity, compared as Currency, exceeds it. Example: normal 12.50 and quantity 20 mark
        // the item; quantity 12.50 does not.
        if (marca) {
            const Currency normal = vendaNormal(produto);
            if (normal > Currency() && Currency::fromDouble(quantidade) > normal) {
                decisao = QStringLiteral("S");
                if (confirma) {
                    // Reopens q for the product's name, code and unit. This is possible because
                    // the demand rows were already copied into normais.
                    Tdm::AbreNaTransacaoDaConsulta(
                        q, QStringLiteral(" select nm_produto, cd_produto, ds_unidade    from "
                                          "cad_produto   where ID_PRODUTO = ") +
                               QString::number(produto));
                    const QString resposta = pergunta(PerguntaVendaAtipica(
                        q.fieldByName("cd_produto").asString(),
                        q.fieldByName("nm_produto").asString(),
                        q.fieldByName("ds_unidade").asString(), quantidade, normal));
                    // Any answer other than "S" leaves the item unmarked.
                    decisao = resposta == u"S" ? QStringLiteral("S") : QStringLiteral("N");
                }
            }
        }
        if (decisao == u"S")
            atipicos.push_back(itens.fieldByName("ID_NF_COMERCIO_ITEM").asInteger());
    }
    // A decisão de todos os itens em comandos sobre a venda inteira, confirmados juntos: "N" para
    // todos e "S" para os atípicos (poucos, quando há).
    fb::Query grava(dm.banco(), dm.transacao());
    UnidadeDeTrabalho unidade(dm.transacao());
    // All items are reset to "N" before the "S" updates run. Reversing the order would wipe the
    // marks just written.
    grava.setSql(QStringLiteral(" update MOV_NF_COMERCIO_ITEM set ST_VENDA_ATIPICA = 'N' "
                                "where ID_NF_COMERCIO = :id"));
    grava.paramByName("id").setAsInteger(idNFComercio);
    grava.execSQL();
    // Each atypical item id goes as its own update into the batch, and the batch runs before the
    // unit of work confirms the reset together with the marks.
    ComandosEmBloco marcados(dm.banco(), dm.transacao());
    for (int item : atipicos)
        marcados.acrescenta(QStringLiteral("update MOV_NF_COMERCIO_ITEM set ST_VENDA_ATIPICA = 'S' "
                                           "where ID_NF_COMERCIO_ITEM = %1")
                                .arg(item));
    marcados.executa();
    unidade.confirma();
}
