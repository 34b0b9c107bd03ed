#include "GeracaoParcelas.h"

#include "Arredondamento.h"
#include "StoredProc.h"
#include "Texto.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

#include <stdexcept>

namespace
{

// Todas as colunas de MOV_FINANCEIRO que o caixa conhece.
const QStringList ColunasFinanceiro = {"ID_FINANCEIRO",
                                       "ID_NF_COMERCIO",
                                       "ID_EMPRESA",
                                       "ID_PESSOA",
                                       "NO_DOCUMENTO",
                                       "DT_EMISSAO",
                                       "DT_VENCTO",
                                       "VL_DOCUMENTO",
                                       "DT_BAIXA",
                                       "VL_BAIXA",
                                       "ID_TP_PAGTO",
                                       "ID_TP_MOV_FINANC",
                                       "ID_MOTIVO_FINANC",
                                       "ID_CENTRO_CUSTO",
                                       "DS_HISTORICO",
                                       "ID_CONTA",
                                       "NO_CHEQUE",
                                       "CD_EDI_BANCO",
                                       "ID_SITUACAO_COBRANCA",
                                       "VL_OUTRAS_REDUCOES",
                                       "VL_IRRF",
                                       "VL_PIS_RETIDO",
                                       "VL_COFINS_RETIDO",
                                       "VL_CS_RETIDO",
                                       "VL_DESCONTO",
                                       "VL_JUROS",
                                       "VL_MULTA",
                                       "VL_MONETARIA",
                                       "VL_ABATIMENTO",
                                       "VL_OUTROS",
                                       "VL_OUTROS_ACRESCIMOS",
                                       "VL_BASE_CALCULO",
                                       "VL_COMISS_REPRE",
                                       "VL_COMISS_SUPER",
                                       "DS_OBSERVACAO",
                                       "ID_TP_COBRANCA",
                                       "NO_DOC_COBRANCA",
                                       "ID_MOV_CONTA"};

const char* const ValoresZerados[] = {"vl_irrf",       "vl_desconto",          "vl_multa",
                                      "vl_juros",      "vl_comiss_repre",      "vl_comiss_super",
                                      "vl_pis_retido", "vl_cofins_retido",     "vl_cs_retido",
                                      "vl_outros",     "vl_abatimento",        "vl_outras_reducoes",
                                      "vl_monetaria",  "vl_outros_acrescimos", "vl_base_calculo"};

Currency porcentagem(Currency valor, double percentual)
{
    return Currency::fromDouble(valor.toDouble() * percentual / 100);
}

} // namespace

PlanoDeValores PlanoDeParcelas(Currency total, Currency primeiraInformada, int n)
{
    PlanoDeValores p;
    p.primeira = primeiraInformada;
    Currency resto, soma;
    if (primeiraInformada != Currency() && n == 1) {
        resto = total - primeiraInformada;
        p.cada = Currency::fromDouble(TruncaValor(resto.toDouble()));
        soma = p.cada;
    } else if (primeiraInformada != Currency() && n > 1) {
        resto = total - primeiraInformada;
        p.cada = Currency::fromDouble(TruncaValor(resto.toDouble() / (n - 1)));
        soma = p.cada * static_cast<double>(n - 1);
    } else {
        resto = total;
        p.cada = Currency::fromDouble(ArredondaValor(total.toDouble() / n, 2));
        soma = p.cada * static_cast<double>(n);
        p.primeira = p.cada;
    }
    p.diferenca = resto - soma;
    return p;
}

OperacaoFinanceira OperacaoFinanceira::doBanco(fb::Database& banco, fb::Transaction& tr, int id)
{
    fb::Query q(banco, tr);
    q.setSql("select * from mov_nf_comercio where id_nf_comercio = :id");
    q.paramByName("id").setAsInteger(id);
    q.open();
    if (q.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Operação %1 não encontrada").arg(id).toStdString());
    return daLinha(id,
                   [&](const char* coluna) { return q.fieldByName(QString::fromLatin1(coluna)); });
}

OperacaoFinanceira OperacaoFinanceira::daLinha(int id,
                                               const std::function<fb::Field(const char*)>& campo)
{
    OperacaoFinanceira o;
    o.id = id;
    o.totalNF = campo("VL_TOTAL_NF").asCurrency();
    o.plano = campo("ID_PLANO_PAGTO").asInteger();
    o.natureza = campo("ID_NAT_OPERACAO").asInteger();
    o.emissao = campo("DT_EMISSAO").asDate();
    o.empresa = campo("ID_EMPRESA").asInteger();
    o.conta = campo("ID_CONTA").value();
    o.numero = campo("NR_NOTA_FISCAL").asInteger();
    o.tipoPagamento = campo("ID_TP_PAGTO").asInteger();
    o.cliente = campo("ID_DESTINATARIO_REMETENTE").asInteger();
    o.retencaoIR = campo("VL_RETENCAO_IR").asCurrency();
    o.retencaoPIS = campo("VL_RETENCAO_PIS").asCurrency();
    o.retencaoCOFINS = campo("VL_RETENCAO_COFINS").asCurrency();
    o.retencaoCSLL = campo("VL_RETENCAO_CSLL").asCurrency();
    return o;
}

GeracaoParcelas::GeracaoParcelas(fb::Database& banco, fb::Transaction& transacao)
    : IBQ_Financeiro_NF(banco, transacao),
      IBU_Financeiro_NF(
          fb::UpdateSql::forTable("mov_financeiro", "ID_FINANCEIRO", ColunasFinanceiro)),
      m_banco(banco), m_transacao(transacao)
{
    IBQ_Financeiro_NF.setSql(QStringList{"select * from MOV_FINANCEIRO",
                                         "where id_nf_comercio = :id_nf_comercio",
                                         "order by no_documento"});
    IBQ_Financeiro_NF.setUpdateObject(&IBU_Financeiro_NF);
}

void GeracaoParcelas::apagaContasDaOperacao(int id)
{
    fb::Query apaga(m_banco, m_transacao);
    apaga.setSql("delete from mov_financeiro where id_nf_comercio = :id");
    apaga.paramByName("id").setAsInteger(id);
    apaga.execSQL();
}

void GeracaoParcelas::abre(int id)
{
    IBQ_Financeiro_NF.close();
    IBQ_Financeiro_NF.paramByName("id_nf_comercio").setAsInteger(id);
    IBQ_Financeiro_NF.open();
}

void GeracaoParcelas::novaLinha(const OperacaoFinanceira& op, int motivo, int tipoMovimento)
{
    fb::Query& f = IBQ_Financeiro_NF;
    if (f.state() != fb::Query::State::Insert && f.state() != fb::Query::State::Edit)
        f.append();
    fb::StoredProc sp(m_banco, m_transacao);
    sp.setStoredProcName("SP_GEN_MOV_FINANCEIRO_ID_PRY");
    sp.execProc();
    f.fieldByName("ID_FINANCEIRO").setValue(sp.output("ID"));
    f.fieldByName("ID_NF_COMERCIO").setAsInteger(op.id);
    f.fieldByName("ID_PESSOA").setAsInteger(op.cliente);
    f.fieldByName("ID_TP_MOV_FINANC").setAsInteger(tipoMovimento);
    f.fieldByName("DT_EMISSAO").setAsDate(op.emissao);
    f.fieldByName("ID_EMPRESA").setAsInteger(op.empresa);
    f.fieldByName("ID_MOTIVO_FINANC").setAsInteger(motivo);
    f.fieldByName("ID_CONTA").setValue(op.conta);
    for (const char* c : ValoresZerados)
        f.fieldByName(c).setAsInteger(0);
    f.fieldByName("ID_SITUACAO_COBRANCA").setAsInteger(0);
}

void GeracaoParcelas::GerarParcelas(const OperacaoFinanceira& op, Currency primeiraParcela,
                                    int formaEscolhida)
{
    fb::Query plano(m_banco, m_transacao);
    QStringList prazos;
    for (int k = 1; k <= 24; ++k)
        prazos << QStringLiteral("QT_PRAZO%1").arg(k);
    plano.setSql(QStringLiteral(" select qt_parcelas,") + prazos.join(u',') +
                 QStringLiteral(", po_despesa_cobranca, nm_plano_pagto from tab_plano_pagto  "
                                "where id_plano_pagto = :plano"));
    plano.paramByName("plano").setAsInteger(op.plano);
    plano.open();
    const int n = plano.fieldByName("qt_parcelas").asInteger();
    // Antes de apagar qualquer coisa: um plano que não dá para gerar é recusado com o motivo.
    if (n > 24)
        throw std::runtime_error(QStringLiteral("O plano de pagamento \"%1\" tem %2 parcelas; o "
                                                "caixa gera no máximo 24.")
                                     .arg(plano.fieldByName("nm_plano_pagto").asString())
                                     .arg(n)
                                     .toStdString());
    for (int k = 1; k <= n; ++k)
        if (plano.fieldByName(prazos[k - 1]).isNull())
            throw std::runtime_error(QStringLiteral("O plano de pagamento \"%1\" não tem o prazo "
                                                    "da parcela %2.")
                                         .arg(plano.fieldByName("nm_plano_pagto").asString())
                                         .arg(k)
                                         .toStdString());

    UnidadeDeTrabalho unidade(m_transacao); // as de antes saem e as novas entram juntas
    apagaContasDaOperacao(op.id);
    abre(op.id);
    if (n <= 0) {
        unidade.confirma();
        return;
    }

    // A natureza e o motivo financeiro dela (com o tipo de movimento) numa leitura só, uma vez
    // para todas as parcelas.
    fb::Query motivoFinanc(m_banco, m_transacao);
    motivoFinanc.setSql("select n.id_motivo_financ, n.st_baixa_a_vista, m.id_motivo_financ as "
                        "tem_motivo, m.ds_historico, m.id_centro_custo, m.id_tp_mov_financ from "
                        "rdb$database left join tab_nat_operacao n on n.id_nat_operacao = "
                        ":natureza left join tab_motivo_financ m on m.id_motivo_financ = "
                        "n.id_motivo_financ");
    motivoFinanc.paramByName("natureza").setAsInteger(op.natureza);
    motivoFinanc.open();
    const int motivo = motivoFinanc.fieldByName("id_motivo_financ").asInteger();
    const bool baixaAVista = motivoFinanc.fieldByName("st_baixa_a_vista").asString() == u"S";
    const bool temMotivo = !motivoFinanc.fieldByName("tem_motivo").isNull();
    const int tipoDoMotivo = motivoFinanc.fieldByName("id_tp_mov_financ").asInteger();
    const double cobranca = plano.fieldByName("po_despesa_cobranca").asDouble();
    PlanoDeValores valores = PlanoDeParcelas(op.totalNF, primeiraParcela, n);

    fb::Query& f = IBQ_Financeiro_NF;
    for (int k = 1; k <= n; ++k) {
        novaLinha(op, motivo, tipoDoMotivo);
        int forma = 0;
        if (op.tipoPagamento != 0)
            forma = op.tipoPagamento;
        if (formaEscolhida > -1)
            forma = formaEscolhida;
        f.fieldByName("ID_TP_PAGTO").setAsInteger(forma);
        if (temMotivo)
            f.fieldByName("DS_HISTORICO")
                .setAsString(motivoFinanc.fieldByName("ds_historico").asString());
        f.fieldByName("ID_CENTRO_CUSTO")
            .setValue(motivoFinanc.fieldByName("id_centro_custo").value());
        f.fieldByName("NO_DOCUMENTO")
            .setAsString(QString::number(op.numero) + u'/' + LetraDaSequencia(k));

        Currency documento = k == 1 ? valores.primeira : valores.cada;
        if (k == n) {
            documento += valores.diferenca;
            valores.diferenca = Currency();
        }
        const QDate vencimento = op.emissao.addDays(plano.fieldByName(prazos[k - 1]).asInteger());
        f.fieldByName("DT_VENCTO").setAsDate(vencimento);
        const Currency reducoes = porcentagem(documento, cobranca);
        Currency baixa = documento - reducoes;
        if (vencimento == op.emissao && baixaAVista)
            f.fieldByName("DT_BAIXA").setAsDate(vencimento);
        if (k == 1) {
            f.fieldByName("VL_IRRF").setAsCurrency(op.retencaoIR);
            f.fieldByName("VL_PIS_RETIDO").setAsCurrency(op.retencaoPIS);
            f.fieldByName("VL_COFINS_RETIDO").setAsCurrency(op.retencaoCOFINS);
            f.fieldByName("VL_CS_RETIDO").setAsCurrency(op.retencaoCSLL);
            // as retenções baixam só o valor a receber, nunca o do documento
            baixa -= op.retencaoIR + op.retencaoPIS + op.retencaoCOFINS + op.retencaoCSLL;
            if (baixaAVista)
                f.fieldByName("DT_BAIXA").setAsDate(vencimento);
        }
        f.fieldByName("VL_DOCUMENTO").setAsCurrency(documento);
        f.fieldByName("VL_OUTRAS_REDUCOES").setAsCurrency(reducoes);
        f.fieldByName("VL_BAIXA").setAsCurrency(baixa);
        f.post();
    }
    unidade.grava(f);
    unidade.confirma();
}

void GeracaoParcelas::GerarParcelaValorMaiorRecebido(const OperacaoFinanceira& op,
                                                     const QDate& vencimento, Currency troco,
                                                     Currency dinheiro, int motivoCaixa,
                                                     const QDateTime& agora)
{
    fb::Query motivo(m_banco, m_transacao);
    motivo.setSql("select ID_TP_MOV_FINANC,ds_historico, id_centro_custo from tab_motivo_financ "
                  " where id_motivo_financ = :motivo");
    motivo.paramByName("motivo").setAsInteger(motivoCaixa);
    motivo.open();
    novaLinha(op, motivoCaixa, motivo.fieldByName("ID_TP_MOV_FINANC").asInteger());
    fb::Query& f = IBQ_Financeiro_NF;
    f.fieldByName("DT_VENCTO").setAsDate(vencimento);
    f.fieldByName("VL_DOCUMENTO").setAsCurrency(troco - dinheiro);
    f.fieldByName("VL_BAIXA").setAsCurrency(troco - dinheiro);
    f.fieldByName("ID_TP_PAGTO").setAsInteger(0);
    f.fieldByName("DS_HISTORICO")
        .setAsString(QString::fromUtf8("Devolução de valor recebido a maior"));
    f.fieldByName("DT_BAIXA").setAsDate(agora.date());
    f.fieldByName("NO_DOCUMENTO").setAsString(QString::number(op.numero) + QStringLiteral("/A"));
    f.post();
}

void GeracaoParcelas::GerarParcelasDiversaFormasPagamento(
    const OperacaoFinanceira& op, const std::vector<EntradaPagamento>& formas, Currency troco,
    Currency dinheiro, int motivoCaixa, const QDateTime& agora)
{
    fb::Query natureza(m_banco, m_transacao);
    natureza.setSql("select id_motivo_financ, st_baixa_a_vista from tab_nat_operacao  where "
                    "id_nat_operacao = :natureza");
    natureza.paramByName("natureza").setAsInteger(op.natureza);
    natureza.open();
    const int m = natureza.fieldByName("id_motivo_financ").asInteger();
    fb::Query motivo(m_banco, m_transacao);
    motivo.setSql("select ID_TP_MOV_FINANC,ds_historico, id_centro_custo from tab_motivo_financ "
                  " where id_motivo_financ = :motivo");
    motivo.paramByName("motivo").setAsInteger(m);
    motivo.open();
    const QString historico =
        motivo.isEmpty() ? QString() : motivo.fieldByName("ds_historico").asString();
    const int k = motivo.fieldByName("ID_TP_MOV_FINANC").asInteger();

    // A devolução e as formas todas ou nada, no lugar das que uma tentativa anterior gravou.
    UnidadeDeTrabalho unidade(m_transacao);
    apagaContasDaOperacao(op.id);
    abre(op.id);
    if (troco > dinheiro)
        GerarParcelaValorMaiorRecebido(op,
                                       formas.empty() ? op.emissao : formas.front().dtVencimento,
                                       troco, dinheiro, motivoCaixa, agora);
    fb::Query& f = IBQ_Financeiro_NF;
    for (const EntradaPagamento& e : formas) {
        const bool ehDinheiro = e.idForma == -4;
        if (ehDinheiro && !(troco < dinheiro))
            continue;
        novaLinha(op, m, k);
        f.fieldByName("ID_TP_PAGTO").setAsInteger(e.idForma);
        f.fieldByName("DT_VENCTO").setAsDate(e.dtVencimento);
        const Currency valor = ehDinheiro ? dinheiro - troco : e.VlrRecebido;
        f.fieldByName("VL_DOCUMENTO").setAsCurrency(valor);
        f.fieldByName("VL_BAIXA").setAsCurrency(valor);
        f.fieldByName("NO_CHEQUE").setAsString(e.NumeroCheque);
        f.fieldByName("CD_EDI_BANCO").setAsString(e.codBanco);
        f.fieldByName("DT_BAIXA").setAsDate(agora.date());
        f.fieldByName("NO_DOCUMENTO")
            .setAsString(QString::number(op.numero) + QStringLiteral("/A"));
        f.fieldByName("DS_HISTORICO").setAsString(historico);
        f.post();
    }
    unidade.grava(f);
    unidade.confirma();
}
