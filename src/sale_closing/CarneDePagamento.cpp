/*
 * Gathers what a payment booklet prints for one operation, with three queries run in turn on the
 * same fb::Query. The first reads the header from mov_nf_comercio joined with the plan and the
 * customer. The second reads the installments from mov_financeiro by due date. The third reads the
 * issuing company's name, address and phone. Each step fills DadosDoCarne only when its query
 * returns a row, so missing data leaves the defaults.
 */
#include "CarneDePagamento.h"

#include "Query.h"
#include "Tdm.h"

DadosDoCarne LeDadosDoCarne(Tdm& dm, int idOperacao)
{
    DadosDoCarne c;
    fb::Query q(dm.banco(), dm.transacao());
    // The joins need both a payment plan row and a recipient person row; if either is missing, the
    // header stays at its defaults.
    q.setSql(QStringList{"select vl_total_nf, nr_nota_fiscal, nm_plano_pagto, qt_parcelas,",
                         "nm_pessoa, ds_serie_nf, a.id_empresa",
                         "from mov_nf_comercio a, tab_plano_pagto b, cad_pessoa c",
                         "where id_nf_comercio = :id_nf_comercio",
                         "and a.id_plano_pagto = b.id_plano_pagto",
                         "and a.id_destinatario_remetente = c.id_pessoa"});
    q.paramByName("id_nf_comercio").setAsInteger(idOperacao);
    q.open();
    // Stays 0 when the header isn't found, and the company query then runs with 0.
    int empresa = 0;
    if (!q.isEmpty()) {
        c.total = q.fieldByName("vl_total_nf").asCurrency();
        c.numero = q.fieldByName("nr_nota_fiscal").asInteger();
        c.plano = q.fieldByName("nm_plano_pagto").asString();
        c.parcelasDoPlano = q.fieldByName("qt_parcelas").asInteger();
        c.cliente = q.fieldByName("nm_pessoa").asString();
        c.serie = q.fieldByName("ds_serie_nf").asString();
        empresa = q.fieldByName("id_empresa").asInteger();
    }
    q.close();
    q.setSql(QStringList{"select * from mov_financeiro", "where id_nf_comercio = :id_nf_comercio",
                         "order by dt_vencto, id_financeiro"});
    q.paramByName("id_nf_comercio").setAsInteger(idOperacao);
    q.open();
    for (q.first(); !q.eof(); q.next())
        c.parcelas.push_back({q.fieldByName("DT_EMISSAO").asDate(),
                              q.fieldByName("NO_DOCUMENTO").asString(),
                              q.fieldByName("DT_VENCTO").asDate(),
                              q.fieldByName("VL_DOCUMENTO").asCurrency(), QString()});
    // "n de N": N é o número de parcelas do plano
    for (size_t i = 0; i < c.parcelas.size(); ++i)
        c.parcelas[i].texto = QStringLiteral("%1 de %2").arg(i + 1).arg(c.parcelasDoPlano);
    if (!c.parcelas.empty())
        c.dataDaCompra = c.parcelas.front().emissao;

    q.close();
    // Only a billing address (st_fatura 'S') and the main phone (st_fone_principal 'S') qualify.
    // Without both, the company fields stay empty.
    q.setSql(QStringLiteral(
        " select nm_pessoa, nm_pesquisa, nm_logradouro, ds_numero, ds_complemento,  nm_bairro, "
        "no_fone, nm_cidade, sg_estado  from cad_pessoa a, cad_end_pessoa b, cad_contato_pessoa "
        "c, tab_cidade d  where a.id_pessoa = b.id_pessoa  and   a.id_pessoa = c.id_pessoa  and "
        "  b.id_cidade = d.id_cidade  and   b.st_fatura = 'S' and   c.st_fone_principal = 'S' "
        "and   a.id_pessoa = :empresa"));
    q.paramByName("empresa").setAsInteger(empresa);
    q.open();
    if (!q.isEmpty()) {
        const auto t = [&](const char* coluna) {
            return q.fieldByName(QString::fromLatin1(coluna)).asString();
        };
        c.empresa = t("nm_pessoa");
        c.empresaPesquisa = t("nm_pesquisa");
        // Street "Rua A", number "12", empty complement and district "Centro" give "Rua A, 12 -  -
        // Centro": the separators stay even when a part is blank.
        c.endereco = t("nm_logradouro") + QStringLiteral(", ") + t("ds_numero") +
                     QStringLiteral(" - ") + t("ds_complemento") + QStringLiteral(" - ") +
                     t("nm_bairro");
        c.cidadeUF = t("nm_cidade") + QStringLiteral(" - ") + t("sg_estado");
        c.fone = t("no_fone");
    }
    return c;
}
