// Quedas no meio do fechamento: o processo que fecha a venda é morto com SIGKILL no ponto em que a
// impressora emulada trava, e a próxima abertura do caixa confere a impressora e o banco sem a
// ajuda do operador. Depois, uma venda nova fecha normalmente.
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "FechamentoDaVenda.h"
#include "FechamentoNoProcesso.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"

using teste::CaixaTeste;

namespace
{

enum class Desfecho { Cancelada, Concluida };

struct PontoDeQueda {
    const char* nome;
    const char* funcao; // a chamada da impressora em que o processo trava
    bool depois;        // trava depois de a chamada ser feita na impressora
    int chamada;
    Desfecho desfecho;
    int modelo = 38; // 38: a biblioteca do fabricante; 88: o componente
};

const PontoDeQueda Pontos[] = {
    {"AntesDoPrimeiroItem", "VendeItem", false, 1, Desfecho::Cancelada},
    {"CupomAbertoComUmItem", "VendeItem", true, 1, Desfecho::Cancelada},
    {"CupomAbertoComTodosOsItens", "VendeItem", true, 2, Desfecho::Cancelada},
    {"CupomFechadoAntesDoRegistro", "FechaCupom", true, 1, Desfecho::Concluida},
    {"ComponenteCupomAbertoComUmItem", "VendeItem", true, 1, Desfecho::Cancelada, 88},
    {"ComponenteCupomFechadoAntesDoRegistro", "FechaCupom", true, 1, Desfecho::Concluida, 88},
};

void PrintTo(const PontoDeQueda& ponto, std::ostream* os)
{
    *os << ponto.nome;
}

class QuedaNoFechamento : public CaixaTeste, public ::testing::WithParamInterface<PontoDeQueda>
{
protected:
    int registraVenda(std::initializer_list<int> produtos)
    {
        RegistroDeItem registro(servicos(), tela);
        for (int produto : produtos)
            registro.RegistraItem(CodigoDeBarrasDemo(produto));
        return caixa().venda.idNFComercio;
    }
    // O fechamento da operação num processo próprio, morto quando a impressora trava.
    void fechaEMorreNaQueda(int id, const PontoDeQueda& ponto)
    {
        ecf::Falhas f;
        f.trava = QString::fromLatin1(ponto.funcao);
        f.travaDepois = ponto.depois;
        f.travaNaChamada = ponto.chamada;
        ecf::Motor(p.pastaImpressora.path()).defineFalhas(f);
        p.caixa.reset(); // o banco embutido e a impressora ficam para o outro processo

        ASSERT_NO_FATAL_FAILURE(teste::FechaNumProcessoEMorreNaTrava(p, id, ponto.modelo));

        // a próxima abertura do programa
        p.novoCaixa();
        montaCaixa();
        caixa().configuracoes.iModeloImpressora = ponto.modelo;
        p.mensagens.limpa();
    }
    int cupomAtual()
    {
        QString numero(6, ' ');
        caixa().biblioteca()->NumeroCupom(numero);
        return numero.trimmed().toInt();
    }
    QString daOperacao(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    QString conta(const char* tabela, int id)
    {
        return valor(QStringLiteral("select count(*) from %1 where id_nf_comercio = %2")
                         .arg(QLatin1String(tabela))
                         .arg(id));
    }
};

} // namespace

TEST_P(QuedaNoFechamento, AProximaAberturaResolveEAVendaSeguinteFecha)
{
    const PontoDeQueda& ponto = GetParam();
    caixa().configuracoes.iModeloImpressora = ponto.modelo;
    for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
        caixa().biblioteca()->ProgramaAliquota(a, 0);
    const int id = registraVenda({1, 3}); // café e arroz
    ASSERT_GT(id, 0);
    ASSERT_NO_FATAL_FAILURE(fechaEMorreNaQueda(id, ponto));

    // a conferência da abertura, como a tela de venda a faz na primeira ativação
    FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();
    EXPECT_FALSE(p.mensagens.textos().isEmpty()); // o operador é avisado do que foi feito
    ProtocoloImpressora& protocolo = caixa().servicos().protocolo;
    protocolo.FlagsBematech();
    EXPECT_EQ(protocolo.sFlagCupomAberto, "D"); // nenhum cupom aberto
    EXPECT_EQ(
        valor("select count(*) from mov_nf_comercio where id_st_nf = 1 and nr_nota_fiscal > 0 "
              "and no_pdv_serie is not null"),
        "0"); // nenhum fechamento no meio
    const QString bobina = p.bobinaDaImpressora();
    if (ponto.desfecho == Desfecho::Concluida) {
        EXPECT_EQ(daOperacao(id, "id_st_nf"), "3");
        EXPECT_EQ(daOperacao(id, "nr_nota_fiscal").toInt(), cupomAtual());
        EXPECT_EQ(conta("mov_financeiro", id), "1");
        EXPECT_EQ(
            valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = %1 "
                                 "and id_log_evento in (3, 4)")
                      .arg(id)),
            "2");
        EXPECT_EQ(daOperacao(id, "vl_icms"), "6,75");
        EXPECT_EQ(bobina.count("CAFE TRADICIONAL"), 1) << bobina.toStdString();
    } else {
        EXPECT_EQ(daOperacao(id, "id_st_nf"), "4");
        EXPECT_EQ(conta("mov_financeiro", id), "0");
        EXPECT_EQ(conta("mov_nf_comercio_item", id), "0");
    }

    // uma venda nova fecha, com o seu cupom uma vez só
    const int novo = registraVenda({1});
    ASSERT_GT(novo, id);
    const int cafesAntes = p.bobinaDaImpressora().count("CAFE TRADICIONAL");
    p.mensagens.limpa();
    FechamentoDaVenda fechamento(servicos(), tela,
                                 [](const QString&) { return QStringLiteral("N"); });
    ASSERT_NO_THROW(fechamento.FechaOperacao(
        teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90))));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao(novo, "id_st_nf"), "3");
    EXPECT_EQ(daOperacao(novo, "nr_nota_fiscal").toInt(), cupomAtual());
    EXPECT_EQ(p.bobinaDaImpressora().count("CAFE TRADICIONAL"), cafesAntes + 1);
    // cada cupom fechado e não cancelado tem uma operação fechada só
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio where id_st_nf = 3 and "
                                   "nr_nota_fiscal = %1 and no_pdv_serie = '%2'")
                        .arg(cupomAtual())
                        .arg(caixa().venda.numeroserieimpressora.trimmed())),
              "1");
    if (ponto.desfecho == Desfecho::Concluida) { // e o cupom da venda recuperada, a dela
        EXPECT_EQ(
            valor(QStringLiteral("select count(*) from mov_nf_comercio where id_st_nf = 3 and "
                                 "nr_nota_fiscal = %1 and no_pdv_serie = '%2'")
                      .arg(daOperacao(id, "nr_nota_fiscal"))
                      .arg(caixa().venda.numeroserieimpressora.trimmed())),
            "1");
    }
}

INSTANTIATE_TEST_SUITE_P(Pontos, QuedaNoFechamento, ::testing::ValuesIn(Pontos),
                         [](const ::testing::TestParamInfo<PontoDeQueda>& i) {
                             return std::string(i.param.nome);
                         });

namespace
{

class QuedaComTributosDoDia : public QuedaNoFechamento
{
protected:
    // Alíquota, situação, regra e ICMS de cada item, e os totais de ICMS da operação.
    QString tributos(int id)
    {
        return valor(QStringLiteral("select list(po_aliq_icms || '/' || cd_situacao_tributaria || "
                                    "'/' || id_regra_icms || '/' || vl_icms, ' ') from (select * "
                                    "from mov_nf_comercio_item where id_nf_comercio = %1 order "
                                    "by no_item)")
                         .arg(id)) +
               QStringLiteral(" | ") +
               valor(QStringLiteral("select vl_base_icms || '/' || vl_icms || '/' || "
                                    "vl_total_nf from mov_nf_comercio where id_nf_comercio = %1")
                         .arg(id));
    }
};

} // namespace

// O produto 18 tem a regra do ICMS pelo dia (12 % hoje; 7 % só até ontem). A venda concluída
// pela conferência, num caixa novo depois da queda com o cupom já fechado, tem os mesmos
// tributos que a mesma venda fechada sem queda: os do dia do cupom, guardado no diário.
TEST_F(QuedaComTributosDoDia, VendaConcluidaDepoisDaQuedaTemOsTributosDaVendaNormal)
{
    caixa().configuracoes.iModeloImpressora = 38;
    for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
        caixa().biblioteca()->ProgramaAliquota(a, 0);
    const int normal = registraVenda({18, 1});
    ASSERT_GT(normal, 0);
    const Currency total = caixa()
                               .dm
                               .UmValor(QStringLiteral("select sum(vl_total) from "
                                                       "mov_nf_comercio_item where "
                                                       "id_nf_comercio = %1")
                                            .arg(normal))
                               .toCurrency();
    FechamentoDaVenda fechamento(servicos(), tela,
                                 [](const QString&) { return QStringLiteral("N"); });
    ASSERT_NO_THROW(fechamento.FechaOperacao(teste::FechamentoSimples(servicos(), total)));
    const QString esperado = tributos(normal);
    ASSERT_TRUE(esperado.startsWith("12.00/000 /7/")) << esperado.toStdString();

    const int id = registraVenda({18, 1});
    ASSERT_NO_FATAL_FAILURE(
        fechaEMorreNaQueda(id, {"CupomFechado", "FechaCupom", true, 1, Desfecho::Concluida}));
    FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "3");
    EXPECT_EQ(tributos(id), esperado);
    for (const QString& texto : p.mensagens.textos())
        EXPECT_FALSE(texto.contains(QString::fromUtf8("não possui Regra"))) << texto.toStdString();
}
