#include "PrecoDeVenda.h"

#include "PromocaoVigente.h"
#include "Query.h"
#include "Tdm.h"

QString ComandoDoPreco(const QString& filtro)
{
    // A quantidade vai como número com fração: pelo tipo da coluna das faixas, 0,5 viraria 1 e
    // pegaria a faixa de uma unidade.
    return QStringLiteral(
               "select cp.id_produto, cp.vl_promocao, case when %1 then 1 else 0 end as "
               "promocional, case ftp.id_tp_preco when 1 then cp.vl_compra when 2 then "
               "cp.vl_custo when 3 then cp.vl_minimo when 4 then cp.vl_maximo when 5 then "
               "cp.vl_atacado when 6 then cp.vl_venda when 8 then (select first 1 pq.pc_venda from "
               "cad_produto_preco_qtd pq where pq.id_produto = cp.id_produto and pq.qt_minima <= "
               "cast(:quantidade as double precision) order by pq.qt_minima desc) end as vl_tipo "
               "from cad_produto cp "
               "left join tab_nat_operacao tnp on tnp.id_nat_operacao = :natureza "
               "left join fix_tp_preco ftp on ftp.id_tp_preco = tnp.id_tp_preco where %2")
        .arg(PromocaoVigenteSql, filtro);
}

PrecoDeVenda PrecoDaLinha(fb::Query& q)
{
    PrecoDeVenda p;
    p.promocional = q.fieldByName("promocional").asInteger() == 1;
    p.valor = p.promocional ? q.fieldByName("vl_promocao").asCurrency()
                            : q.fieldByName("vl_tipo").asCurrency();
    return p;
}

PrecoDeVenda PrecoDoProduto(Tdm& dm, int natureza, int produto, double quantidade, const QDate& dia)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(ComandoDoPreco(QStringLiteral("cp.id_produto = :produto")));
    q.paramByName("natureza").setAsInteger(natureza);
    q.paramByName("produto").setAsInteger(produto);
    q.paramByName("quantidade").setAsDouble(quantidade);
    q.paramByName("hoje").setAsDate(dia);
    q.open();
    return q.isEmpty() ? PrecoDeVenda() : PrecoDaLinha(q);
}
