// O pedido fechado no balcão (modelo 43, num caixa sem impressora fiscal) aberto no F5 de outro
// caixa e fechado ali no cupom, sem telas: o que o F5 abre e o que recusa, as contas a receber
// escritas uma vez só, e o diário da impressora com o pedido aberto de novo.
#include "AberturaDeOperacao.h"
#include "CaixaTeste.h"
#include "ConversaoBr.h"
#include "DadosDemo.h"
#include "FechamentoNoProcesso.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "OperacaoGravada.h"
#include "PassosDaVenda.h"

using teste::CaixaTeste;

namespace
{

// O pedido aberto do dia nos dados de demonstração (NC031), na natureza 10.
constexpr int Pedido = 31;
// A natureza 10 como a do pedido do balcão: modelo 43, sem financeiro, série própria.
const char* const NaturezaDoPedido =
    "update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = 'P' where id_nat_operacao = 10";

class PedidoFechadoNoBalcao : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        executa(NaturezaDoPedido);
        // o pedido como o caixa do balcão o deixa: fechado, com o número do pedido, sem cupom
        executa(QStringLiteral("update mov_nf_comercio set id_st_nf = 3, nr_nota_fiscal = 5001, "
                               "no_pdv_serie = '' where id_nf_comercio = %1")
                    .arg(Pedido));
        p.mensagens.limpa();
    }
    QString daOperacao(const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(Pedido));
    }
    // O F5 com o código curto do pedido: o aviso da recusa, ou vazio quando abriu.
    QString abreNoF5()
    {
        try {
            AberturaDeOperacao abertura(servicos(), tela);
            abertura.carrega(abertura.confere(QStringLiteral("31")));
        } catch (const ParadaSilenciosa&) {
            return p.mensagens.textos().join('|');
        }
        return QString();
    }
    Currency totalDosItens()
    {
        return TextoParaCurrency(valor(
            QStringLiteral("select sum(qt_produto * vl_unitario) from mov_nf_comercio_item where "
                           "id_nf_comercio = %1")
                .arg(Pedido)));
    }
};

struct CasoDoF5 {
    const char* nome;
    const char* comando; // sobre o pedido 31 fechado no balcão; vazio: como está
    const char* aviso;   // vazio: abre
};

class OqueOF5Abre : public PedidoFechadoNoBalcao, public ::testing::WithParamInterface<CasoDoF5>
{
};

} // namespace

// Só o pedido sem cupom fiscal abre; o que tem cupom (da impressora de outro caixa ou desta) e o
// cancelado são recusados com os avisos de sempre, sem nada mudar no banco nem na tela.
TEST_P(OqueOF5Abre, PedidoSemCupomAbreOsOutrosSaoRecusados)
{
    const CasoDoF5& k = GetParam();
    if (*k.comando)
        executa(QString::fromUtf8(k.comando).arg(Pedido));
    const QString situacaoAntes = daOperacao("id_st_nf");
    const QString aviso = abreNoF5();
    EXPECT_EQ(aviso, QString::fromUtf8(k.aviso));
    if (aviso.isEmpty()) {
        EXPECT_EQ(caixa().venda.idNFComercio, Pedido);
        EXPECT_EQ(daOperacao("id_st_nf"), "1"); // aberto de novo, para o cupom
        EXPECT_FALSE(tela.bobina.isEmpty());
    } else {
        EXPECT_EQ(caixa().venda.idNFComercio, 0);
        EXPECT_TRUE(tela.bobina.isEmpty());
        EXPECT_EQ(daOperacao("id_st_nf"), situacaoAntes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, OqueOF5Abre,
    ::testing::Values(
        CasoDoF5{"PedidoSemCupom", "", ""},
        CasoDoF5{"PedidoSemCupomComSerieNula",
                 "update mov_nf_comercio set no_pdv_serie = null where id_nf_comercio = %1", ""},
        CasoDoF5{"ComCupomDeOutraImpressora",
                 "update mov_nf_comercio set nr_nota_fiscal = 77, no_pdv_serie = 'OUTRA "
                 "IMPRESSORA' where id_nf_comercio = %1",
                 "Esta operação já foi fechada."},
        CasoDoF5{"ComCupomDestaImpressora",
                 "update mov_nf_comercio set nr_nota_fiscal = 77, no_pdv_serie = "
                 "'EMUL0910TARMELI' where id_nf_comercio = %1",
                 "Esta operação já foi fechada."},
        CasoDoF5{"FechadaNoutroModelo",
                 "update tab_nat_operacao set id_modelo_doc = 38 where id_nat_operacao = 10",
                 "Esta operação já foi fechada."},
        CasoDoF5{"Cancelado", "update mov_nf_comercio set id_st_nf = 4 where id_nf_comercio = %1",
                 "Esta operação foi cancelada."}),
    [](const auto& info) { return std::string(info.param.nome); });

// Outro caixa fechou o pedido no cupom entre a conferência e a carga: ele fica fechado, com o
// cupom do outro.
TEST_F(PedidoFechadoNoBalcao, PedidoQueGanhouCupomDepoisDaConferenciaNaoVoltaASerAberto)
{
    AberturaDeOperacao abertura(servicos(), tela);
    ASSERT_EQ(abertura.confere(QStringLiteral("31")), Pedido);
    executa(QStringLiteral("update mov_nf_comercio set nr_nota_fiscal = 77, no_pdv_serie = "
                           "'OUTRA IMPRESSORA' where id_nf_comercio = %1")
                .arg(Pedido));
    abertura.carrega(Pedido);
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("no_pdv_serie"), "OUTRA IMPRESSORA");
}

// As contas que o balcão deixou não somam com as do cupom: o fechamento as escreve de novo, uma
// vez, pelo plano escolhido no cupom.
TEST_F(PedidoFechadoNoBalcao, ContasAReceberDoCupomNoLugarDasDoBalcao)
{
    executa(QStringLiteral(
                "insert into mov_financeiro (id_financeiro, id_nf_comercio, id_empresa, "
                "id_pessoa, no_documento, dt_emissao, dt_vencto, vl_documento, id_tp_pagto, "
                "id_tp_mov_financ, id_motivo_financ, id_centro_custo) values (9001, %1, 1, 2, "
                "'31/A', '2026-12-10', '2026-12-10', 10, 1, 1, 1, 1)")
                .arg(Pedido));
    ASSERT_EQ(abreNoF5(), QString());
    DadosDoFechamento d = teste::FechamentoSimples(servicos(), totalDosItens());
    d.natureza = demo::NaturezaCupom38; // financeira
    d.plano = 2;                        // 30/60/90 dias
    ASSERT_TRUE(teste::Fecha(servicos(), tela, d)) << p.mensagens.textos().join('|').toStdString();

    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(),
              ecf::Motor(p.pastaImpressora.path()).estado().coo);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1 "
                                   "and id_financeiro = 9001")
                        .arg(Pedido)),
              "0");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(Pedido)),
              "3");
    EXPECT_EQ(valor(QStringLiteral(
                        "select sum(vl_documento) from mov_financeiro where id_nf_comercio = %1")
                        .arg(Pedido)),
              daOperacao("vl_total_nf"));
}

namespace
{

struct QuedaDoPedido {
    const char* nome;
    const char* funcao; // a chamada em que o processo do fechamento trava, depois de feita
    int chamada;
    const char* situacao; // como a abertura seguinte deixa o pedido
};

class QuedaNoCupomDoPedido : public PedidoFechadoNoBalcao,
                             public ::testing::WithParamInterface<QuedaDoPedido>
{
};

} // namespace

// O pedido aberto de novo passa pelo diário como toda venda: o cupom fechado antes do registro
// tem a venda concluída na abertura seguinte; o cupom que ficou aberto é cancelado com ela. Nunca
// um segundo cupom.
TEST_P(QuedaNoCupomDoPedido, AAberturaSeguinteResolvePeloDiario)
{
    const QuedaDoPedido& k = GetParam();
    ASSERT_EQ(abreNoF5(), QString());
    const int cupomAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;
    ecf::Falhas f;
    f.trava = QString::fromLatin1(k.funcao);
    f.travaDepois = true;
    f.travaNaChamada = k.chamada;
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(f);
    p.caixa.reset(); // o banco embutido e a impressora ficam para o outro processo
    ASSERT_NO_FATAL_FAILURE(teste::FechaNumProcessoEMorreNaTrava(p, Pedido, 38));

    p.novoCaixa();
    montaCaixa();
    FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();
    EXPECT_EQ(daOperacao("id_st_nf"), QString::fromLatin1(k.situacao));
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio where id_st_nf = 1 and nr_nota_fiscal "
                    "> 0 and no_pdv_serie is not null"),
              "0"); // nenhum fechamento no meio
    const ecf::Estado impressora = ecf::Motor(p.pastaImpressora.path()).estado();
    if (QString::fromLatin1(k.situacao) == u"3") {
        EXPECT_EQ(impressora.coo, cupomAntes + 1); // o cupom do pedido, uma vez só
        EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), impressora.coo);
        EXPECT_EQ(daOperacao("no_pdv_serie"), impressora.numeroSerie);
    }
}

INSTANTIATE_TEST_SUITE_P(Pontos, QuedaNoCupomDoPedido,
                         ::testing::Values(QuedaDoPedido{"CupomFechado", "FechaCupom", 1, "3"},
                                           QuedaDoPedido{"CupomAberto", "VendeItem", 1, "4"}),
                         [](const auto& info) { return std::string(info.param.nome); });
