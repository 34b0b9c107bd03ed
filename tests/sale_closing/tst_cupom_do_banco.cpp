// O cupom e o banco dizem o mesmo: a regra de ICMS de um produto com validade é a mesma no
// registro, no código do cupom e no cálculo da operação (também num cálculo novo, como o de
// outro processo); o kit de unitário com quatro casas e a quantidade com fração fecham no
// modelo 38 com o total do cupom igual ao da operação, sem troco.
#include "Arredondamento.h"
#include "CaixaTeste.h"
#include "CalculoICMS.h"
#include "ClassificacaoICMS.h"
#include "DadosDemo.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "OperacaoCorrente.h"
#include "OperacaoDaVenda.h"
#include "PassosDaVenda.h"
#include "RegistroDeItem.h"
#include "Tdm.h"

using teste::CaixaTeste;

namespace
{

class CupomDoBanco : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        p.mensagens.limpa();
    }
    int registra(std::initializer_list<std::pair<int, double>> itens)
    {
        RegistroDeItem registro(servicos(), tela);
        for (const auto& [produto, quantidade] : itens) {
            caixa().venda.dQuantidade = quantidade;
            EXPECT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(produto))) << produto;
        }
        return caixa().venda.idNFComercio;
    }
    Currency totalDosItens(int id)
    {
        return Currency::fromDouble(
            valor(QStringLiteral("select sum(vl_total) from mov_nf_comercio_item where "
                                 "id_nf_comercio = %1")
                      .arg(id))
                .replace(',', '.')
                .toDouble());
    }
    // O que o cálculo do ICMS deixou nos itens e na operação.
    QString tributos(int id)
    {
        QStringList linhas;
        linhas << valor(QStringLiteral("select list(no_item || ':' || po_aliq_icms || '/' || "
                                       "po_reducao_icms || '/' || id_tribut_icms "
                                       "|| '/' || cd_situacao_tributaria || '/' || vl_icms, ' ') "
                                       "from mov_nf_comercio_item where id_nf_comercio = %1")
                            .arg(id))
               << valor(QStringLiteral("select vl_base_icms || '/' || vl_icms || '/' || "
                                       "vl_icms_subst from mov_nf_comercio where id_nf_comercio "
                                       "= %1")
                            .arg(id));
        return linhas.join(u'|');
    }
    void apagaTributos(int id)
    {
        executa(QStringLiteral("update mov_nf_comercio_item set po_aliq_icms = null, vl_icms = "
                               "null, id_tribut_icms = null, cd_situacao_tributaria = null where "
                               "id_nf_comercio = %1")
                    .arg(id));
        executa(QStringLiteral("update mov_nf_comercio set vl_icms = null, vl_base_icms = null "
                               "where id_nf_comercio = %1")
                    .arg(id));
    }
    // O cálculo num objeto novo, sem nada de um cálculo anterior, no dia dado.
    void calculaDeNovo(int id, const QDate& dia)
    {
        CalculoICMS novo(caixa().dm, caixa().mensagens);
        const ConfiguracoesCaixa& c = caixa().configuracoes;
        novo.Calcular({id, c.iNossaEmpresa, c.iTipoOPeracao, c.sEstado, dia});
        // quem calcula grava a operação e confirma, como a conclusão da venda
        caixa().dm.operacao.gravaEConfirma();
    }
};

} // namespace

TEST_F(CupomDoBanco, RegraComValidadeIgualNoRegistroNoCupomENoCalculo)
{
    // o produto 18 é do grupo 7: 12 % desde o ano passado; 7 % (prioridade 1) só até ontem
    const int id = registra({{18, 2}});
    ASSERT_GT(id, 0);
    const QString item = QStringLiteral("select %2 from mov_nf_comercio_item where "
                                        "id_nf_comercio = %1")
                             .arg(id);
    EXPECT_EQ(valor(item.arg("po_aliq_icms")), "12");
    EXPECT_EQ(valor(item.arg("id_regra_icms")), "7");
    EXPECT_EQ(ClassificaICMS(servicos(), 18), "12,00");
    EXPECT_EQ(caixa().venda.iRegraICMS, 7);

    const Currency total = totalDosItens(id);
    ASSERT_TRUE(teste::Fecha(servicos(), tela, teste::FechamentoSimples(servicos(), total)));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const QString doFechamento = tributos(id);
    EXPECT_EQ(valor(item.arg("po_aliq_icms")), "12");
    EXPECT_EQ(valor(item.arg("cd_situacao_tributaria")), "000");
    EXPECT_EQ(valor(item.arg("vl_icms")).replace(',', '.').toDouble(),
              ArredondaValor(total.toDouble() * 0.12, 2));

    // o mesmo num cálculo novo com o dia do cupom, e sem dia (o da emissão gravada)
    for (const QDate& dia : {p.relogio.hoje(), QDate()}) {
        apagaTributos(id);
        calculaDeNovo(id, dia);
        EXPECT_EQ(tributos(id), doFechamento) << dia.toString().toStdString();
    }
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();

    // o dia dado é o que vale: ontem era a regra de 7 %, para o cupom e para o cálculo
    const QDate ontem = p.relogio.hoje().addDays(-1);
    EXPECT_EQ(ClassificaICMS(caixa().dm, 18, 1, "SP", ontem, 0).codigo, "07,00");
    calculaDeNovo(id, ontem);
    EXPECT_EQ(valor(item.arg("po_aliq_icms")), "7");
}

TEST_F(CupomDoBanco, KitDeQuatroCasasEFracaoFechamNoModelo38SemTroco)
{
    executa("update tab_parametro set st_converter_produto_composto = 'S'");
    // o leite do kit em 6 unidades: 5,98 ÷ 6 = 0,9967 (6 × 0,99 imprimiria 5,94)
    executa(
        "update tab_produto_materia_prima set qt_utilizada = 6 where id_produto_materia_prima = 3");
    // 0,735 kg de um produto de 4,99: o banco guarda 3,67 (3,66765 arredondado)
    const int id = registra({{30, 1}, {6, 0.735}});
    ASSERT_GT(id, 0);
    EXPECT_EQ(valor(QStringLiteral("select vl_unitario from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1 and qt_produto = 6")
                        .arg(id)),
              "0,9967");
    const Currency total = totalDosItens(id);
    EXPECT_EQ(total, Currency::fromDouble(29.90 + 3.67));

    ASSERT_EQ(caixa().configuracoes.iModeloImpressora, 38);
    ASSERT_TRUE(teste::Fecha(servicos(), tela, teste::FechamentoSimples(servicos(), total)));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(
        valor(QStringLiteral("select vl_total_nf from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(id)),
        "33,57");
    const ecf::Estado impressora = ecf::Motor(p.pastaImpressora.path()).estado();
    ASSERT_TRUE(impressora.ultimoCupom.has_value());
    EXPECT_EQ(impressora.ultimoCupom->liquido(), 3357);
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_FALSE(bobina.contains("TROCO")) << bobina.toStdString();
    EXPECT_TRUE(bobina.contains("6 UN X 0,997")) << bobina.toStdString();
    EXPECT_TRUE(bobina.contains("0,735")) << bobina.toStdString();
}
