#include "GeracaoParcelas.h"

#include "Arredondamento.h"
#include "ComandosEmBloco.h"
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
    : m_banco(banco), m_transacao(transacao)
{
}

void GeracaoParcelas::grava(int idOperacao, const std::vector<Linha>& linhas)
{
    // As contas de antes saem e as novas entram num bloco só: cada conta pede a chave ao
    // procedimento e é incluída ali mesmo, sem uma ida e volta ao servidor por conta.
    ComandosEmBloco bloco(m_banco, m_transacao);
    bloco.declara(QStringLiteral("id integer"));
    bloco.acrescenta(
        QStringLiteral("delete from mov_financeiro where id_nf_comercio = %1").arg(idOperacao));
    const QStringList colunas = ColunasFinanceiro.mid(1); // a chave vem do procedimento
    for (const Linha& linha : linhas) {
        QStringList valores;
        for (const QString& c : colunas) {
            const auto v = linha.find(c);
            valores << ComandosEmBloco::Literal(v == linha.end() ? fb::Value() : v->second);
        }
        bloco.acrescenta(
            QStringLiteral("execute procedure SP_GEN_MOV_FINANCEIRO_ID_PRY returning_values :id"));
        bloco.acrescenta(
            QStringLiteral("insert into mov_financeiro (ID_FINANCEIRO, %1) values "
                           "(:id, %2)")
                .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    }
    UnidadeDeTrabalho unidade(m_transacao);
    bloco.executa();
    unidade.confirma();
}

GeracaoParcelas::Linha GeracaoParcelas::novaLinha(const OperacaoFinanceira& op, int motivo,
                                                  int tipoMovimento)
{
    Linha f;
    f["ID_NF_COMERCIO"] = op.id;
    f["ID_PESSOA"] = op.cliente;
    f["ID_TP_MOV_FINANC"] = tipoMovimento;
    f["DT_EMISSAO"] = op.emissao;
    f["ID_EMPRESA"] = op.empresa;
    f["ID_MOTIVO_FINANC"] = motivo;
    f["ID_CONTA"] = op.conta;
    for (const char* c : ValoresZerados)
        f[QString::fromLatin1(c).toUpper()] = 0;
    f["ID_SITUACAO_COBRANCA"] = 0;
    return f;
}

void GeracaoParcelas::GerarParcelas(const OperacaoFinanceira& op, Currency primeiraParcela,
                                    int formaEscolhida)
{
    // O plano, a natureza e o motivo financeiro dela (com o tipo de movimento) numa leitura só.
    fb::Query plano(m_banco, m_transacao);
    QStringList prazos;
    for (int k = 1; k <= 24; ++k)
        prazos << QStringLiteral("pl.QT_PRAZO%1").arg(k);
    plano.setSql(
        QStringLiteral("select pl.qt_parcelas, ") + prazos.join(u',') +
        QStringLiteral(", pl.po_despesa_cobranca, pl.nm_plano_pagto, n.id_motivo_financ, "
                       "n.st_baixa_a_vista, m.id_motivo_financ as tem_motivo, m.ds_historico, "
                       "m.id_centro_custo, m.id_tp_mov_financ from rdb$database "
                       "left join tab_plano_pagto pl on pl.id_plano_pagto = :plano "
                       "left join tab_nat_operacao n on n.id_nat_operacao = :natureza "
                       "left join tab_motivo_financ m on m.id_motivo_financ = "
                       "n.id_motivo_financ"));
    plano.paramByName("plano").setAsInteger(op.plano);
    plano.paramByName("natureza").setAsInteger(op.natureza);
    plano.open();
    const auto campo = [&](const QString& c) { return plano.fieldByName(c); };
    const int n = campo("qt_parcelas").asInteger();
    // Antes de apagar qualquer coisa: um plano que não dá para gerar é recusado com o motivo.
    if (n > 24)
        throw std::runtime_error(QStringLiteral("O plano de pagamento \"%1\" tem %2 parcelas; o "
                                                "caixa gera no máximo 24.")
                                     .arg(campo("nm_plano_pagto").asString())
                                     .arg(n)
                                     .toStdString());
    for (int k = 1; k <= n; ++k)
        if (campo(QStringLiteral("QT_PRAZO%1").arg(k)).isNull())
            throw std::runtime_error(QStringLiteral("O plano de pagamento \"%1\" não tem o prazo "
                                                    "da parcela %2.")
                                         .arg(campo("nm_plano_pagto").asString())
                                         .arg(k)
                                         .toStdString());

    std::vector<Linha> linhas;
    const int motivo = campo("id_motivo_financ").asInteger();
    const bool baixaAVista = campo("st_baixa_a_vista").asString() == u"S";
    const bool temMotivo = !campo("tem_motivo").isNull();
    const int tipoDoMotivo = campo("id_tp_mov_financ").asInteger();
    const double cobranca = campo("po_despesa_cobranca").asDouble();
    PlanoDeValores valores =
        n > 0 ? PlanoDeParcelas(op.totalNF, primeiraParcela, n) : PlanoDeValores{};

    for (int k = 1; k <= n; ++k) {
        Linha f = novaLinha(op, motivo, tipoDoMotivo);
        int forma = 0;
        if (op.tipoPagamento != 0)
            forma = op.tipoPagamento;
        if (formaEscolhida > -1)
            forma = formaEscolhida;
        f["ID_TP_PAGTO"] = forma;
        if (temMotivo)
            f["DS_HISTORICO"] = campo("ds_historico").asString();
        f["ID_CENTRO_CUSTO"] = campo("id_centro_custo").value();
        f["NO_DOCUMENTO"] = QString::number(op.numero) + u'/' + LetraDaSequencia(k);

        Currency documento = k == 1 ? valores.primeira : valores.cada;
        if (k == n) {
            documento += valores.diferenca;
            valores.diferenca = Currency();
        }
        const QDate vencimento =
            op.emissao.addDays(campo(QStringLiteral("QT_PRAZO%1").arg(k)).asInteger());
        f["DT_VENCTO"] = vencimento;
        const Currency reducoes = porcentagem(documento, cobranca);
        Currency baixa = documento - reducoes;
        if (vencimento == op.emissao && baixaAVista)
            f["DT_BAIXA"] = vencimento;
        if (k == 1) {
            f["VL_IRRF"] = op.retencaoIR;
            f["VL_PIS_RETIDO"] = op.retencaoPIS;
            f["VL_COFINS_RETIDO"] = op.retencaoCOFINS;
            f["VL_CS_RETIDO"] = op.retencaoCSLL;
            // as retenções baixam só o valor a receber, nunca o do documento
            baixa -= op.retencaoIR + op.retencaoPIS + op.retencaoCOFINS + op.retencaoCSLL;
            if (baixaAVista)
                f["DT_BAIXA"] = vencimento;
        }
        f["VL_DOCUMENTO"] = documento;
        f["VL_OUTRAS_REDUCOES"] = reducoes;
        f["VL_BAIXA"] = baixa;
        linhas.push_back(std::move(f));
    }
    grava(op.id, linhas);
}

GeracaoParcelas::Linha GeracaoParcelas::GerarParcelaValorMaiorRecebido(
    const OperacaoFinanceira& op, const QDate& vencimento, Currency troco, Currency dinheiro,
    int motivoCaixa, int tipoDoMotivoCaixa, const QDateTime& agora)
{
    Linha f = novaLinha(op, motivoCaixa, tipoDoMotivoCaixa);
    f["DT_VENCTO"] = vencimento;
    f["VL_DOCUMENTO"] = troco - dinheiro;
    f["VL_BAIXA"] = troco - dinheiro;
    f["ID_TP_PAGTO"] = 0;
    f["DS_HISTORICO"] = QString::fromUtf8("Devolução de valor recebido a maior");
    f["DT_BAIXA"] = agora.date();
    f["NO_DOCUMENTO"] = QString::number(op.numero) + QStringLiteral("/A");
    return f;
}

void GeracaoParcelas::GerarParcelasDiversaFormasPagamento(
    const OperacaoFinanceira& op, const std::vector<EntradaPagamento>& formas, Currency troco,
    Currency dinheiro, int motivoCaixa, const QDateTime& agora)
{
    // A natureza, o motivo financeiro dela e o motivo do caixa (o da devolução) numa leitura só.
    fb::Query motivos(m_banco, m_transacao);
    motivos.setSql("select n.id_motivo_financ, m.id_motivo_financ as tem_motivo, "
                   "m.ID_TP_MOV_FINANC, m.ds_historico, c.ID_TP_MOV_FINANC as tipo_do_caixa "
                   "from rdb$database "
                   "left join tab_nat_operacao n on n.id_nat_operacao = :natureza "
                   "left join tab_motivo_financ m on m.id_motivo_financ = n.id_motivo_financ "
                   "left join tab_motivo_financ c on c.id_motivo_financ = :caixa");
    motivos.paramByName("natureza").setAsInteger(op.natureza);
    motivos.paramByName("caixa").setAsInteger(motivoCaixa);
    motivos.open();
    const int m = motivos.fieldByName("id_motivo_financ").asInteger();
    const QString historico = motivos.fieldByName("tem_motivo").isNull()
                                  ? QString()
                                  : motivos.fieldByName("ds_historico").asString();
    const int k = motivos.fieldByName("ID_TP_MOV_FINANC").asInteger();

    // A devolução e as formas todas ou nada, no lugar das que uma tentativa anterior gravou.
    std::vector<Linha> linhas;
    if (troco > dinheiro)
        linhas.push_back(GerarParcelaValorMaiorRecebido(
            op, formas.empty() ? op.emissao : formas.front().dtVencimento, troco, dinheiro,
            motivoCaixa, motivos.fieldByName("tipo_do_caixa").asInteger(), agora));
    for (const EntradaPagamento& e : formas) {
        const bool ehDinheiro = e.idForma == -4;
        if (ehDinheiro && !(troco < dinheiro))
            continue;
        Linha f = novaLinha(op, m, k);
        f["ID_TP_PAGTO"] = e.idForma;
        f["DT_VENCTO"] = e.dtVencimento;
        const Currency valor = ehDinheiro ? dinheiro - troco : e.VlrRecebido;
        f["VL_DOCUMENTO"] = valor;
        f["VL_BAIXA"] = valor;
        f["NO_CHEQUE"] = e.NumeroCheque;
        f["CD_EDI_BANCO"] = e.codBanco;
        f["DT_BAIXA"] = agora.date();
        f["NO_DOCUMENTO"] = QString::number(op.numero) + QStringLiteral("/A");
        f["DS_HISTORICO"] = historico;
        linhas.push_back(std::move(f));
    }
    grava(op.id, linhas);
}
