// As contas a receber de uma venda fechada: o plano de valores, as parcelas do plano de
// pagamento e as linhas das diversas formas de pagamento.
#include "BancoTeste.h"
#include "GeracaoParcelas.h"
#include "Query.h"

using teste::ComBanco;

// Each case gives a total, a chosen first installment (0 when none is chosen) and an installment
// count, then the expected first value, value of each remaining installment and difference. The
// difference is the total minus the first minus (n−1) times each. For example, 100 in 3 with no
// first gives 33.33, 33.33 and 100 − 33.33 − 66.66 = 0.01. For 20 in 3 the value 6.67 is rounded
// up, so the difference is negative: 20 − 20.01 = −0.01. With a first of 50, the 50 left is split
// as 25 each, with no difference.
TEST(PlanoDeParcelas, ValoresDaPrimeiraDasOutrasEDaDiferenca)
{
    struct Caso {
        double total, primeira;
        int n;
        double f, e, d;
    } casos[] = {
        {100, 0, 3, 33.33, 33.33, 0.01},
        {100, 50, 3, 50, 25, 0},
        {100, 10, 3, 10, 45, 0},
        {10, 0, 3, 3.33, 3.33, 0.01},
        {20, 0, 3, 6.67, 6.67, -0.01},
        {99.99, 0, 1, 99.99, 99.99, 0},
        {100, 33.333, 3, 33.333, 33.33, 0.0070}, // a primeira com quatro casas; o resto cortado
    };
    for (const Caso& c : casos) {
        const PlanoDeValores p =
            PlanoDeParcelas(Currency::fromDouble(c.total), Currency::fromDouble(c.primeira), c.n);
        // The streamed total, count and first value identify which row of the table failed,
        // because all cases share one test.
        EXPECT_EQ(p.primeira, Currency::fromDouble(c.f))
            << c.total << "/" << c.n << " " << c.primeira;
        EXPECT_EQ(p.cada, Currency::fromDouble(c.e)) << c.total << "/" << c.n << " " << c.primeira;
        EXPECT_EQ(p.diferenca, Currency::fromDouble(c.d))
            << c.total << "/" << c.n << " " << c.primeira;
    }
}

namespace
{

// The fixture holds one closed operation, 5000, with fiscal number 123, total 100, plan 2 and
// payment type 3. It also holds a receivable, 99999, worth 1 that already belongs to that
// operation, so the tests can tell whether a generation replaces the old accounts or keeps them.
class Parcelas : public ComBanco
{
protected:
    void SetUp() override
    {
        // The base setup runs first so that banco and tr exist before the inserts use them.
        ComBanco::SetUp();
        executa(
            "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, id_st_nf, "
            "id_destinatario_remetente, dt_emissao, id_nat_operacao, vl_total_nf, "
            "id_plano_pagto, id_tp_pagto, vl_retencao_ir) values (5000, 1, 123, 3, 3, "
            "'2026-12-12', 2, 100, 2, 3, 0)");
        executa("insert into mov_financeiro (id_financeiro, id_nf_comercio, id_empresa, id_pessoa, "
                "dt_emissao, dt_vencto, vl_documento, id_tp_mov_financ, id_motivo_financ) values "
                "(99999, 5000, 1, 3, '2026-12-12', '2026-12-12', 1, 1, 1)");
    }
    // commitRetaining commits each statement but keeps tr open, so the fixture, the generator and
    // the later reads can go on using the same transaction object.
    void executa(const QString& sql)
    {
        fb::Query q(banco, *tr);
        q.setSql(sql);
        q.execSQL();
        tr->commitRetaining();
    }
    // Each column is kept as its string form, so the assertions compare the formatted text, such
    // as "33,33" with a decimal comma or an empty payment date.
    struct Linha {
        QString documento, vencimento, valor, baixa, reducoes, dataBaixa, forma, irrf, historico;
    };
    // The rows are ordered by document number and then by id. This makes the indexes stable when
    // several rows share a document, as the rows of several payment forms all do with "123/A".
    std::vector<Linha> linhas()
    {
        fb::Query q(banco, *tr);
        q.setSql("select * from mov_financeiro where id_nf_comercio = 5000 order by no_documento, "
                 "id_financeiro");
        q.open();
        std::vector<Linha> r;
        for (; !q.eof(); q.next())
            r.push_back(
                {q.fieldByName("NO_DOCUMENTO").asString(), q.fieldByName("DT_VENCTO").asString(),
                 q.fieldByName("VL_DOCUMENTO").asString(), q.fieldByName("VL_BAIXA").asString(),
                 q.fieldByName("VL_OUTRAS_REDUCOES").asString(),
                 q.fieldByName("DT_BAIXA").asString(), q.fieldByName("ID_TP_PAGTO").asString(),
                 q.fieldByName("VL_IRRF").asString(), q.fieldByName("DS_HISTORICO").asString()});
        return r;
    }
    // The operation is reloaded from the database on each call, so updates made through executa,
    // such as a new plan or nature, reach the next generation.
    OperacaoFinanceira operacao() { return OperacaoFinanceira::doBanco(banco, *tr, 5000); }
};

} // namespace

// Plan 2 splits the 100 into 33.33, 33.33 and 33.34, so the 0.01 difference lands on the last
// installment. The due dates fall 30 and 90 days after the issue date of 12/12/2026, and the
// documents are the fiscal number followed by a letter.
TEST_F(Parcelas, PlanoDeTresParcelasComDespesaDeCobranca)
{
    GeracaoParcelas g(banco, *tr);
    g.GerarParcelas(operacao(), Currency(), -4); // forma do sistema: fica a da operação
    const auto l = linhas();
    ASSERT_EQ(l.size(), 3u); // a conta antiga foi apagada
    EXPECT_EQ(l[0].documento, "123/A");
    EXPECT_EQ(l[2].documento, "123/C");
    EXPECT_EQ(l[0].vencimento, "11/01/2027");
    EXPECT_EQ(l[2].vencimento, "12/03/2027");
    EXPECT_EQ(l[0].valor, "33,33");
    EXPECT_EQ(l[2].valor, "33,34");
    EXPECT_EQ(l[0].reducoes, "0,67"); // 2 % de cobrança
    // The amount to settle is the value minus the reductions: 33.33 − 0.67 = 32.66.
    EXPECT_EQ(l[0].baixa, "32,66");
    EXPECT_EQ(l[0].dataBaixa, ""); // a natureza 2 não baixa à vista
    EXPECT_EQ(l[0].forma, "3");
    EXPECT_EQ(l[0].historico, "VENDA NO CAIXA");
}

// With a first installment of 50 the 50 left is split as 25 and 25. The 2 % charge on 50 is 1, so
// 49 is left to settle. Form 1 replaces the operation's form 3.
TEST_F(Parcelas, PrimeiraParcelaDeCinquentaEFormaEscolhida)
{
    GeracaoParcelas g(banco, *tr);
    g.GerarParcelas(operacao(), Currency::fromDouble(50), 1);
    const auto l = linhas();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].valor, "50");
    EXPECT_EQ(l[0].reducoes, "1");
    EXPECT_EQ(l[0].baixa, "49");
    EXPECT_EQ(l[1].valor, "25");
    EXPECT_EQ(l[0].forma, "1");
}

TEST_F(Parcelas, BaixaAVistaNaPrimeiraENasDoDiaERetencoesNaPrimeira)
{
    executa("update mov_nf_comercio set id_nat_operacao = 1, id_plano_pagto = 3, "
            "vl_retencao_ir = 1.50, vl_retencao_pis = 0.65 where id_nf_comercio = 5000");
    GeracaoParcelas g(banco, *tr);
    g.GerarParcelas(operacao(), Currency(), -1);
    const auto l = linhas(); // plano 0/30/60 sem despesa
    ASSERT_EQ(l.size(), 3u);
    // Under nature 1 the first installment gets a payment date equal to the issue date.
    EXPECT_EQ(l[0].dataBaixa, "12/12/2026");
    EXPECT_EQ(l[1].dataBaixa, "");
    EXPECT_EQ(l[0].irrf, "1,5");
    EXPECT_EQ(l[0].valor, "33,33");
    EXPECT_EQ(l[0].baixa, "31,18"); // 33,33 − 1,50 − 0,65
    EXPECT_EQ(l[1].irrf, "0");
    // com vencimento em 30 dias a primeira também é baixada
    executa("update mov_nf_comercio set id_plano_pagto = 2 where id_nf_comercio = 5000");
    // Generating again replaces the earlier rows, so linhas() sees only this second generation.
    g.GerarParcelas(operacao(), Currency(), -1);
    // The payment date of the first installment follows its own due date, 30 days out, while later
    // installments stay open.
    EXPECT_EQ(linhas()[0].dataBaixa, "11/01/2027");
    EXPECT_EQ(linhas()[1].dataBaixa, "");
}

TEST_F(Parcelas, PlanoQueNaoDaParaGerarERecusadoSemApagarNada)
{
    executa("insert into tab_plano_pagto (id_plano_pagto, nm_plano_pagto, st_uso_pdv, "
            "qt_parcelas) values (30, 'MUITAS VEZES', 'S', 25)");
    executa("insert into tab_plano_pagto (id_plano_pagto, nm_plano_pagto, st_uso_pdv, "
            "qt_parcelas, qt_prazo1) values (31, 'FALTA PRAZO', 'S', 2, 30)");
    GeracaoParcelas g(banco, *tr);
    executa("update mov_nf_comercio set id_plano_pagto = 30 where id_nf_comercio = 5000");
    // FAIL is reached only when no exception is thrown. The catch then checks the exact message
    // for a plan with 25 installments, one more than the limit of 24.
    try {
        g.GerarParcelas(operacao(), Currency(), -1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "O plano de pagamento \"MUITAS VEZES\" tem 25 parcelas; o caixa "
                               "gera no máximo 24.");
    }
    executa("update mov_nf_comercio set id_plano_pagto = 31 where id_nf_comercio = 5000");
    try {
        // Plan 31 asks for 2 installments but defines only the first term, so it must be refused
        // with a message naming the installment that has no term.
        g.GerarParcelas(operacao(), Currency(), -1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "O plano de pagamento \"FALTA PRAZO\" não tem o prazo da parcela 2.");
    }
    EXPECT_EQ(linhas().size(), 1u); // a conta que havia continua
}

// Cash (-4) of 50 with change of 10 leaves a cash row of 50 − 10 = 40. The card row of 60 is
// settled on the same day, and both rows share the document "123/A".
TEST_F(Parcelas, DiversasFormasComTrocoMenorQueODinheiro)
{
    executa("delete from mov_financeiro");
    GeracaoParcelas g(banco, *tr);
    const QDate hoje(2026, 12, 12);
    g.GerarParcelasDiversaFormasPagamento(operacao(),
                                          {{-4, hoje, Currency::fromDouble(50), {}, {}},
                                           {1, hoje, Currency::fromDouble(60), "341", ""}},
                                          Currency::fromDouble(10), Currency::fromDouble(50), 2,
                                          QDateTime(hoje, QTime(10, 0)));
    const auto l = linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].valor, "40");
    EXPECT_EQ(l[0].forma, "-4");
    EXPECT_EQ(l[1].valor, "60");
    EXPECT_EQ(l[0].documento, "123/A");
    EXPECT_EQ(l[1].documento, "123/A");
    EXPECT_EQ(l[1].dataBaixa, "12/12/2026");
}

// When the change equals the cash handed over, the cash row would be worth 0 and is not written,
// so only the 100 row remains.
TEST_F(Parcelas, DiversasFormasComTrocoIgualAoDinheiroPulaODinheiro)
{
    executa("delete from mov_financeiro");
    GeracaoParcelas g(banco, *tr);
    const QDate hoje(2026, 12, 12);
    g.GerarParcelasDiversaFormasPagamento(
        operacao(),
        {{-4, hoje, Currency::fromDouble(5), {}, {}}, {1, hoje, Currency::fromDouble(100), {}, {}}},
        Currency::fromDouble(5), Currency::fromDouble(5), 2, QDateTime(hoje, QTime(10, 0)));
    const auto l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].valor, "100");
}

// With change of 20 and no cash, a refund row of 20 with form 0 and the refund history comes
// before the 120 row.
TEST_F(Parcelas, DiversasFormasComTrocoAcimaDoDinheiroDevolveAntes)
{
    executa("delete from mov_financeiro");
    GeracaoParcelas g(banco, *tr);
    const QDate hoje(2026, 12, 12);
    g.GerarParcelasDiversaFormasPagamento(
        operacao(), {{1, hoje, Currency::fromDouble(120), {}, {}}}, Currency::fromDouble(20),
        Currency(), 2, QDateTime(hoje, QTime(10, 0)));
    const auto l = linhas();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].historico, QString::fromUtf8("Devolução de valor recebido a maior"));
    EXPECT_EQ(l[0].valor, "20");
    EXPECT_EQ(l[0].forma, "0");
    EXPECT_EQ(l[1].valor, "120");
}

TEST_F(Parcelas, GerarDeNovoDeixaUmaGeracaoSo)
{
    // a repetição depois de uma conexão perdida gera de novo: as contas ficam as da última
    GeracaoParcelas g(banco, *tr);
    // The first part checks that a repeated ordinary generation gives the same documents and
    // values.
    g.GerarParcelas(operacao(), Currency(), -1);
    const auto plano = linhas();
    ASSERT_GT(plano.size(), 1u);
    g.GerarParcelas(operacao(), Currency(), -1);
    const auto deNovo = linhas();
    ASSERT_EQ(deNovo.size(), plano.size());
    for (size_t i = 0; i < plano.size(); ++i) {
        EXPECT_EQ(deNovo[i].documento, plano[i].documento);
        EXPECT_EQ(deNovo[i].valor, plano[i].valor);
    }

    const QDate hoje(2026, 12, 12);
    const std::vector<EntradaPagamento> formas = {{-4, hoje, Currency::fromDouble(50), {}, {}},
                                                  {1, hoje, Currency::fromDouble(70), {}, {}}};
    // Change of 30 against cash of 20 gives a refund of 30 − 20 = 10 instead of a cash row.
    // Running the same call twice must still leave only one refund row and one card row.
    for (int vez = 0; vez < 2; ++vez)
        g.GerarParcelasDiversaFormasPagamento(operacao(), formas, Currency::fromDouble(30),
                                              Currency::fromDouble(20), 2,
                                              QDateTime(hoje, QTime(10, 0)));
    const auto l = linhas(); // a devolução (troco acima do dinheiro) e o cartão, uma vez cada
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].valor, "10");
    EXPECT_EQ(l[1].valor, "70");
}

TEST_F(Parcelas, FalhaNoMeioDaGeracaoDeixaAsContasDeAntes)
{
    GeracaoParcelas g(banco, *tr);
    g.GerarParcelas(operacao(), Currency(), -1);
    const size_t antes = linhas().size();
    // a segunda linha de uma nova geração é recusada pelo banco
    executa("create exception RECUSA 'conta recusada'");
    executa("create generator GEN_RECUSA");
    // The generator counts only the inserts made after the trigger exists. The first new row gets
    // 1 and passes; the second gets 2 and raises RECUSA, failing the generation halfway through.
    executa("create trigger conta_recusa for mov_financeiro before insert as begin "
            "if (gen_id(GEN_RECUSA, 1) = 2) then exception RECUSA; end");
    const QDate hoje(2026, 12, 12);
    EXPECT_ANY_THROW(g.GerarParcelasDiversaFormasPagamento(
        operacao(),
        {{1, hoje, Currency::fromDouble(60), {}, {}}, {2, hoje, Currency::fromDouble(40), {}, {}}},
        Currency(), Currency(), 2, QDateTime(hoje, QTime(10, 0))));
    EXPECT_EQ(linhas().size(), antes); // nem as novas pela metade, nem as antigas apagadas
}
