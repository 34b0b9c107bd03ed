// O dia fiscal sem telas, nos dois caminhos da impressora (biblioteca do fabricante, modelo 38, e
// componente, modelo 88): venda no dia D, leitura X, redução Z com o registro do dia conferido
// com os números da impressora emulada; o dia seguinte vende de novo e tem a sua redução.
#include "CaixaTeste.h"
#include "CancelamentoDoCupom.h"
#include "DadosDemo.h"
#include "DiaFiscal.h"
#include "DiarioDoFechamento.h"
#include "FechamentoSimples.h"
#include "FormatFloat.h"
#include "Motor.h"
#include "PassosDaVenda.h"
#include "RegistroDoDia.h"

using teste::CaixaTeste;

namespace
{

struct Caminho {
    const char* nome;
    int modelo;
};

void PrintTo(const Caminho& c, std::ostream* os)
{
    *os << c.nome;
}

class DiaFiscalNaImpressora : public CaixaTeste, public ::testing::WithParamInterface<Caminho>
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        caixa().configuracoes.iModeloImpressora = GetParam().modelo;
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        p.mensagens.limpa();
    }
    // Café (18 %) e leite (isento) registrados e fechados.
    void vende()
    {
        caixa().venda.primeiravenda = true;
        RegistroDeItem registro(servicos(), tela);
        ASSERT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(1)));
        ASSERT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(6)));
        ASSERT_TRUE(
            teste::Fecha(servicos(), tela,
                         teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90 + 4.99))))
            << p.mensagens.textos().join('|').toStdString();
    }
    void amanhece()
    {
        const QDateTime amanha = p.relogio.agora().addDays(1);
        p.relogio.ajusta(amanha);
        ecf::Motor(p.pastaImpressora.path()).ajustaRelogio(amanha);
    }
    ecf::Estado impressora() const { return ecf::Motor(p.pastaImpressora.path()).estado(); }
    QString resumo(const char* coluna, int crz)
    {
        return valor(QStringLiteral("select %1 from mov_pdv_resumo where no_reducao_z = %2")
                         .arg(QLatin1String(coluna))
                         .arg(crz));
    }
    QString tributo(const QDate& dia, const QString& situacao)
    {
        return valor(
            QStringLiteral(
                "select sum(vl_acumulado) from mov_pdv_tributos where dt_emissao = '%1' and "
                "cd_situacao_trib = '%2'")
                .arg(dia.toString("yyyy-MM-dd"), situacao));
    }
    // A situação do ICMS de 18 % como cada caminho a grava: a alíquota ("1800") ou "T".
    QString situacao18() const { return GetParam().modelo == 88 ? "T" : "1800"; }
};

QString EmReais(ecf::Centavos c)
{
    return FormatFloat(QStringLiteral("0.##"), c / 100.0);
}

} // namespace

TEST_P(DiaFiscalNaImpressora, ReducaoDoDiaGravaOResumoEOsTributosDaImpressoraEODiaSeguinteVende)
{
    const QDate dia = p.relogio.hoje();
    vende();
    DiaFiscal fiscal(servicos());
    fiscal.LeituraX();
    EXPECT_TRUE(p.bobinaDaImpressora().contains("LEITURA X"))
        << p.bobinaDaImpressora().right(800).toStdString();
    fiscal.ReducaoZ();

    const ecf::Estado e = impressora();
    ASSERT_TRUE(e.ultimaReducao.has_value());
    const ecf::DadosReducao& z = *e.ultimaReducao;
    EXPECT_EQ(valor("select count(*) from mov_pdv_resumo"), "1");
    EXPECT_EQ(resumo("dt_emissao", z.crz), dia.toString("dd/MM/yyyy"));
    EXPECT_EQ(resumo("no_pdv_serie", z.crz), e.numeroSerie);
    EXPECT_EQ(resumo("no_contador_inicial", z.crz).toInt(), z.cooInicial);
    EXPECT_EQ(resumo("no_contador_final", z.crz).toInt(), z.cooFinal);
    EXPECT_EQ(resumo("no_reinicio", z.crz).toInt(), z.cro);
    EXPECT_EQ(resumo("vl_venda_bruta", z.crz), EmReais(z.vendaBruta));
    EXPECT_EQ(resumo("vl_venda_bruta", z.crz), "23,89");
    EXPECT_EQ(resumo("id_log", z.crz), "1");
    EXPECT_EQ(resumo("tp_modelo_doc_fiscal", z.crz), "2D");
    EXPECT_EQ(tributo(dia, situacao18()), EmReais(z.aliquotas[0].total));
    EXPECT_EQ(tributo(dia, situacao18()), "18,9");
    EXPECT_EQ(tributo(dia, "I"), EmReais(z.isencao));
    EXPECT_EQ(tributo(dia, "I"), "4,99");

    // o dia seguinte: a impressora aceita a venda e a sua redução entra ao lado da primeira
    amanhece();
    vende();
    fiscal.ReducaoZ();
    const ecf::DadosReducao z2 = *impressora().ultimaReducao;
    EXPECT_EQ(z2.crz, z.crz + 1);
    EXPECT_EQ(valor("select count(*) from mov_pdv_resumo"), "2");
    EXPECT_EQ(resumo("dt_emissao", z2.crz), dia.addDays(1).toString("dd/MM/yyyy"));
    EXPECT_EQ(tributo(dia.addDays(1), situacao18()), "18,9");
    EXPECT_EQ(valor("select count(distinct id_pdv_tributos) from mov_pdv_tributos"),
              valor("select count(*) from mov_pdv_tributos"));
}

TEST_P(DiaFiscalNaImpressora, FalhaNoRegistroNaoDeixaLinhaNenhuma)
{
    vende();
    executa("create exception RECUSA_TRIBUTO 'tributo recusado'");
    executa("create trigger tributo_recusa for mov_pdv_tributos before insert as begin "
            "exception RECUSA_TRIBUTO; end");
    DiaFiscal fiscal(servicos());
    EXPECT_THROW(fiscal.ReducaoZ(), fb::Error);
    EXPECT_EQ(valor("select count(*) from mov_pdv_resumo"), "0");
    EXPECT_EQ(valor("select count(*) from mov_pdv_tributos"), "0");
    // com o banco de volta, o registro da mesma redução entra inteiro
    executa("drop trigger tributo_recusa");
    fiscal.GravaReducaoZ();
    EXPECT_EQ(valor("select count(*) from mov_pdv_resumo"), "1");
    EXPECT_NE(valor("select count(*) from mov_pdv_tributos"), "0");
}

// O dia fiscal antes do cupom: com a redução Z de ontem esquecida, ou a de hoje já feita, o
// operador lê o que fazer e nada é numerado nem impresso; a venda fica na tela.
TEST_P(DiaFiscalNaImpressora, ReducaoEsquecidaOuJaFeitaAvisaAntesDeNumerarEAVendaFica)
{
    const QDate ontem = p.relogio.hoje();
    vende();
    amanhece(); // sem a redução Z de ontem
    DiaFiscal fiscal(servicos());
    RegistroDeItem registro(servicos(), tela);
    ASSERT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(1)));
    const int id = caixa().venda.idNFComercio;
    const auto fecha = [&] {
        return teste::Fecha(servicos(), tela,
                            teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90)));
    };
    const int cooAntes = impressora().coo;
    p.mensagens.limpa();
    EXPECT_FALSE(fecha());
    ASSERT_FALSE(p.mensagens.textos().isEmpty());
    EXPECT_TRUE(p.mensagens.textos().last().startsWith(
        QString::fromUtf8("A Redução Z de %1 está pendente: faça-a em Outras Funções (F9, 2).")
            .arg(ontem.toString("dd/MM/yyyy"))))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(impressora().coo, cooAntes);     // nada impresso
    EXPECT_EQ(caixa().venda.idNFComercio, id); // a venda fica na tela
    EXPECT_EQ(valor(QStringLiteral("select coalesce(nr_nota_fiscal, 0) || '/' || id_st_nf from "
                                   "mov_nf_comercio where id_nf_comercio = %1")
                        .arg(id)),
              "0/1"); // nada numerado

    fiscal.ReducaoZ(); // a de ontem: a venda de hoje fecha
    p.mensagens.limpa();
    ASSERT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                        .arg(id)),
              "3");

    // a redução de hoje feita: a impressora só vende amanhã
    fiscal.ReducaoZ();
    ASSERT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(1)));
    const int outra = caixa().venda.idNFComercio;
    p.mensagens.limpa();
    EXPECT_FALSE(fecha());
    ASSERT_FALSE(p.mensagens.textos().isEmpty());
    EXPECT_TRUE(p.mensagens.textos().last().startsWith(
        QString::fromUtf8("A Redução Z de hoje já foi emitida: esta impressora só vende amanhã.")))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(caixa().venda.idNFComercio, outra);
    EXPECT_EQ(valor(QStringLiteral("select coalesce(nr_nota_fiscal, 0) from mov_nf_comercio "
                                   "where id_nf_comercio = %1")
                        .arg(outra)),
              "0");
}

// O cancelamento do último cupom: a impressora primeiro; recusado por ela (outro documento veio
// depois), a venda continua fechada com os seus valores; feito, a operação é cancelada como
// qualquer outra, com o evento 5.
TEST_P(DiaFiscalNaImpressora, CancelamentoDoUltimoCupomSoCancelaNoBancoOQueAImpressoraCancelou)
{
    vende();
    const QString ultima =
        valor("select max(id_nf_comercio) from mov_nf_comercio where id_st_nf = 3");
    const auto daUltima = [&](const char* coluna) {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna), ultima));
    };
    const QString total = daUltima("vl_total_nf");
    DiaFiscal(servicos()).LeituraX(); // um documento depois do cupom
    EXPECT_THROW(CancelamentoDoCupom(servicos()).Cancela(), std::exception);
    EXPECT_EQ(daUltima("id_st_nf"), "3");
    EXPECT_EQ(daUltima("vl_total_nf"), total);
    EXPECT_TRUE(DiarioDoFechamento(DiarioDoFechamento::pastaAoLadoDe(p.caminhoExecutavel()))
                    .entradas()
                    .empty());

    vende();
    const QString segunda =
        valor("select max(id_nf_comercio) from mov_nf_comercio where id_st_nf = 3");
    const ecf::Centavos cancelamentosAntes = impressora().cancelamentosDia;
    CancelamentoDoCupom(servicos()).Cancela();
    EXPECT_GT(impressora().cancelamentosDia, cancelamentosAntes);
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf || '/' || vl_total_nf || '/' || vl_icms from "
                                   "mov_nf_comercio where id_nf_comercio = %1")
                        .arg(segunda)),
              "4/0.00/0.00");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where id_log_evento = 5 "
                                   "and id_log_registro = %1")
                        .arg(segunda)),
              "1");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(segunda)),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Caminhos, DiaFiscalNaImpressora,
                         ::testing::Values(Caminho{"Biblioteca", 38}, Caminho{"Componente", 88}),
                         [](const auto& info) { return std::string(info.param.nome); });

namespace
{

class RegistroDoDiaNoBanco : public CaixaTeste
{
};

} // namespace

// Os identificadores seguem os da retaguarda (o maior mais um), e um arquivo sem mestre nem
// analítico não grava nada.
TEST_F(RegistroDoDiaNoBanco, IdentificadoresSeguemOsExistentesEArquivoVazioNaoGrava)
{
    Tdm& dm = caixa().dm;
    GravaDadosDoDia(dm.banco(), dm.transacao(),
                    DoTipo60(LeRegistrosTipo60("10 registro de outro tipo\r\n")), 1,
                    p.relogio.agora());
    EXPECT_EQ(valor("select count(*) from mov_pdv_resumo"), "0");

    executa("insert into mov_pdv_tributos (id_pdv_tributos, dt_emissao, no_pdv_serie, "
            "cd_situacao_trib, "
            "vl_acumulado) values (41, '2026-12-01', 'RETAGUARDA', 'F', 1)");
    DadosDoDia dados;
    dados.tributos.push_back({QDate(2026, 12, 12), "EMUL", "1800", Currency::fromDouble(10)});
    dados.tributos.push_back({QDate(2026, 12, 12), "EMUL", "I", Currency::fromDouble(2.5)});
    GravaDadosDoDia(dm.banco(), dm.transacao(), dados, 1, p.relogio.agora());
    EXPECT_EQ(
        valor(
            "select list(id_pdv_tributos, ',') from (select id_pdv_tributos from mov_pdv_tributos "
            "order by 1)"),
        "41,42,43");
}

// O dia do componente com venda numa alíquota fora de 18, 12 e 7 %: o registro do dia tem tudo o
// que a redução tem (nada da impressora fica de fora do banco).
TEST_F(RegistroDoDiaNoBanco, ComponenteGravaTodaAliquotaDeICMSComVenda)
{
    const QString ini = QStringLiteral("[ECF]\nDataECF=12/12/2026\nNumSerie=EMUL\nNumECF=1\n"
                                       "NumCOOInicial=1\nNumCOO=3\nNumCRZ=1\nNumCRO=1\n"
                                       "[Totalizadores]\nVendaBruta=60,00\nVendaLiquida=60,00\n"
                                       "[Aliquotas]\nT01=18,00|10,00\nT02=12,00|0,00\n"
                                       "T03=25,00|30,00\nT04=20,00|15,00\nS01=5,00|5,00\n"
                                       "[OutrasICMS]\nTotalSubstituicaoTributaria=0\n"
                                       "TotalNaoTributado=0\nTotalIsencao=0\n");
    const DadosDoDia dados = DoIniDoComponente(ini);
    Currency soma;
    for (const auto& t : dados.tributos) {
        EXPECT_EQ(t.situacao, "T");
        soma += t.valor;
    }
    EXPECT_EQ(dados.tributos.size(), 3u); // 18, 25 e 20 %; a de 12 % sem venda e o ISS não
    EXPECT_EQ(soma, Currency::fromInteiro(55));
}
