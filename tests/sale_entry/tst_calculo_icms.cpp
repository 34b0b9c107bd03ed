// O ICMS da operação fechada: bases e valores por item e da operação, redução, alíquota zero,
// prioridade das regras, letras dos NCMs entre operações, substituição tributária e custo real.
#include "CaixaTeste.h"
#include "CalculoICMS.h"
#include "Query.h"

using teste::CaixaTeste;

namespace
{

struct Item {
    int produto;
    double quantidade, unitario;
};

class CalculoDoICMS : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        caixa().configuracoes.iTipoOPeracao = 1; // natureza 5102
        caixa().configuracoes.iNossaEmpresa = 1;
        caixa().configuracoes.sEstado = "SP";
        caixa().venda.DataAberturaCupom = p.relogio.hoje();
        // produtos 1 a 4 em grupos conhecidos: 18 %, base reduzida 33,33 %, isento, ST com MVA 40 %
        const char* grupos[][3] = {{"1", "1", "22021000"},
                                   {"2", "2", "10063021"},
                                   {"3", "3", "22021000"},
                                   {"4", "6", "22030000"}};
        for (const auto& g : grupos)
            executa(
                QStringLiteral("update cad_produto set id_grupo_icms = %1, ds_codigo_ipi = '%2', "
                               "id_origem_merc = (select min(id_origem_merc) from fix_origem_merc "
                               "where ds_origem_merc starting with '0') where id_produto = %3")
                    .arg(g[1], g[2], g[0]));
        p.mensagens.limpa();
    }

    // Uma operação gravada com os itens dados.
    void operacao(int id, const std::vector<Item>& itens, double desconto = 0, double frete = 0)
    {
        double total = 0;
        for (const Item& i : itens)
            total += i.quantidade * i.unitario;
        executa(QStringLiteral("insert into mov_nf_comercio (id_nf_comercio, id_empresa, "
                               "id_destinatario_remetente, id_st_nf, vl_produtos, vl_desconto, "
                               "vl_total_nf, vl_frete, vl_out_despesas, vl_seguro, dt_emissao, "
                               "id_nat_operacao) values "
                               "(%1, 1, 3, 3, %2, %3, %2, %4, 0, 0, '%5', 1)")
                    .arg(id)
                    .arg(total, 0, 'f', 2)
                    .arg(desconto, 0, 'f', 2)
                    .arg(frete, 0, 'f', 2)
                    .arg(p.relogio.hoje().toString("yyyy-MM-dd")));
        int n = 0;
        for (const Item& i : itens) {
            ++n;
            executa(QStringLiteral("insert into mov_nf_comercio_item (id_nf_comercio_item, "
                                   "id_nf_comercio, no_item, id_produto, qt_produto, vl_unitario, "
                                   "vl_total) values (%1, %2, %3, %4, %5, %6, %7)")
                        .arg(id * 10 + n)
                        .arg(id)
                        .arg(n)
                        .arg(i.produto)
                        .arg(i.quantidade, 0, 'f', 3)
                        .arg(i.unitario, 0, 'f', 2)
                        .arg(i.quantidade * i.unitario, 0, 'f', 2));
        }
        caixa().venda.idNFComercio = id;
    }
    // Um item com substituição (produto 4) de 100,00, um tributado de 100,00 e frete de 20,00:
    // calculados e conferidos com a margem (MVA) da regra geral.
    void confereSubstituicao(int id, double mva)
    {
        operacao(id, {{4, 10, 10.00}, {1, 1, 100.00}}, 0, 20.00);
        calcula();
        EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
        CalculoICMS& c = caixa().calculoICMS;
        EXPECT_TRUE(c.bSubstTributaria);
        // o item ST é metade dos produtos: metade do frete (10,00) entra na base
        EXPECT_EQ(c.nBase_ICMSCalc, Currency::fromDouble(100));
        EXPECT_EQ(c.nFreteSubst, Currency::fromDouble(10));
        const double base = 110 * (1 + mva / 100); // (100 + 10) com a margem
        EXPECT_EQ(c.nVl_Base_Sub, Currency::fromDouble(base));
        const double aliquotaCliente =
            valor("select e.po_aliq_icms from cad_end_pessoa ep join tab_cidade c on c.id_cidade = "
                  "ep.id_cidade "
                  "join tab_estado e on e.sg_estado = c.sg_estado where ep.id_pessoa = 3")
                .toDouble();
        // só o ICMS próprio do item substituído (10 × 10,00 × 18 % = 18,00) sai do devido; o do
        // item tributado (18,00) não é da substituição
        EXPECT_EQ(c.nVl_ICMS_Sub,
                  Currency::fromDouble(aliquotaCliente / 100 * base) - Currency::fromDouble(18));
        EXPECT_EQ(nota(id, "vl_base_icms_subst"), QString::number(base));
        EXPECT_EQ(nota(id, "vl_icms"), "36");
    }
    // O cálculo como o fechamento o pede, com a operação e as configurações do caixa.
    void calcula(bool grava = true)
    {
        const ConfiguracoesCaixa& c = caixa().configuracoes;
        caixa().calculoICMS.Calcular({caixa().venda.idNFComercio, c.iNossaEmpresa, c.iTipoOPeracao,
                                      c.sEstado, caixa().venda.DataAberturaCupom});
        // o cálculo deixa a operação em edição e os itens escritos na transação: quem calcula
        // (a conclusão da venda) grava e confirma
        if (grava)
            caixa().dm.operacao.gravaEConfirma();
    }
    QString item(int id, int n, const char* coluna)
    {
        return valor(
            QStringLiteral("select %1 from mov_nf_comercio_item where id_nf_comercio_item = %2")
                .arg(QLatin1String(coluna))
                .arg(id * 10 + n));
    }
    QString nota(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
};

} // namespace

TEST_F(CalculoDoICMS, BaseEValorPorItemComReducaoEAliquotaZero)
{
    operacao(5001, {{1, 2, 10.00}, {2, 2, 10.00}, {3, 1, 7.00}});
    calcula(false);
    // a linha da operação fica em edição com o líquido, para quem calcula gravar
    EXPECT_TRUE(caixa().dm.operacao.emEdicao());
    EXPECT_EQ(caixa().dm.operacao.id(), 5001);
    EXPECT_EQ(caixa().dm.operacao.campo("VL_LIQUIDO").asCurrency(), Currency::fromDouble(47));
    caixa().dm.operacao.gravaEConfirma();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    // 18 %: base 20,00, ICMS 3,60
    EXPECT_EQ(item(5001, 1, "vl_icms"), "3,6");
    EXPECT_EQ(item(5001, 1, "po_aliq_icms"), "18");
    // redução de 33,33 %: base Arredondar(13,334) = 13,33, ICMS Arredondar(2,3994) = 2,40
    EXPECT_EQ(item(5001, 2, "vl_icms"), "2,4");
    EXPECT_EQ(item(5001, 2, "po_reducao_icms"), "33,33");
    // isento: ICMS 0 e fora da base cheia
    EXPECT_EQ(item(5001, 3, "vl_icms"), "0");
    EXPECT_EQ(item(5001, 1, "cd_situacao_tributaria"), "000");
    EXPECT_EQ(item(5001, 2, "cd_situacao_tributaria"), "020");
    EXPECT_EQ(item(5001, 3, "cd_situacao_tributaria"), "040");
    EXPECT_EQ(nota(5001, "vl_icms"), "6");
    EXPECT_EQ(nota(5001, "vl_base_icms"), "40"); // 20 + 20: o isento saiu
    EXPECT_EQ(caixa().calculoICMS.nBase_ICMS_Reduzida, Currency::fromDouble(20 + 13.33 + 7));
    // custo real: Q × P + IPI − ICMS, sem desconto
    EXPECT_EQ(item(5001, 1, "vl_custo_real"), "16,4");
    EXPECT_EQ(nota(5001, "vl_liquido"), "47");
}

TEST_F(CalculoDoICMS, RegraDePrioridadeUmNaFrenteDaDois)
{
    caixa().configuracoes.sEstado =
        "RJ"; // a regra do RJ (prioridade 1, 20 %) passa a geral (prioridade 2, 18 %)
    operacao(5002, {{1, 2, 10.00}});
    calcula();
    EXPECT_EQ(item(5002, 1, "po_aliq_icms"), "20");
    EXPECT_EQ(item(5002, 1, "vl_icms"), "4");
}

TEST_F(CalculoDoICMS, LetrasDosNcmsSeguemEntreOperacoes)
{
    operacao(5003, {{1, 1, 10.00}, {2, 1, 10.00}, {3, 1, 10.00}});
    calcula();
    EXPECT_EQ(item(5003, 1, "cd_ipi").trimmed(), "A");
    EXPECT_EQ(item(5003, 2, "cd_ipi").trimmed(), "B");
    EXPECT_EQ(item(5003, 3, "cd_ipi").trimmed(), "A"); // o mesmo NCM do primeiro
    executa("update cad_produto set ds_codigo_ipi = '33051000' where id_produto = 2");
    operacao(5004, {{2, 1, 10.00}});
    calcula();
    EXPECT_EQ(item(5004, 1, "cd_ipi").trimmed(), "C");
}

TEST_F(CalculoDoICMS, ProdutoSemGrupoAvisaEFicaLimpo)
{
    executa("update cad_produto set id_grupo_icms = null where id_produto = 2");
    operacao(5005, {{1, 1, 10.00}, {2, 1, 10.00}});
    calcula();
    const QString codigo = valor("select cd_produto from cad_produto where id_produto = 2");
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QStringLiteral("O Produto ") + codigo +
                          QString::fromUtf8(" não possui Grupo de ICMS cadastrado")});
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Erro);
    EXPECT_EQ(item(5005, 2, "vl_icms"), "0");
    EXPECT_EQ(item(5005, 2, "po_aliq_icms"), "0");
    EXPECT_EQ(item(5005, 1, "vl_icms"), "1,8"); // o outro item segue
}

// A margem da substituição é a da regra geral (o seletor sem grupo), não a da regra do produto
// (40 %): a do banco de demonstração, e outra posta no lugar dela.
TEST_F(CalculoDoICMS, SubstituicaoTributariaPelaMargemDaRegraGeral)
{
    confereSubstituicao(5006, 40);
    executa("insert into tab_regra_icms (id_regra_icms, ds_regra_icms, id_tribut_icms, "
            "po_aliq_icms, po_reducao_icms, po_val_agregado) values (90, 'GERAL MVA 50', 10, 18, "
            "0, 50)");
    executa("update tab_regra_grupo set id_regra_icms = 90 where id_grupo_icms is null");
    p.mensagens.limpa();
    confereSubstituicao(5009, 50);
}

// Sem regra geral a substituição não toma emprestada a regra do produto: o aviso do cálculo, e a
// operação sem base nem valor de substituição; o ICMS próprio dos itens segue.
TEST_F(CalculoDoICMS, SubstituicaoSemRegraGeralAvisaEFicaSemValores)
{
    executa("delete from tab_regra_grupo where id_grupo_icms is null");
    operacao(5011, {{4, 10, 10.00}, {1, 1, 100.00}}, 0, 20.00);
    calcula();
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("O Produto  não possui Regra de ICMS cadastrado")});
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Erro);
    EXPECT_EQ(nota(5011, "vl_base_icms_subst"), "0");
    EXPECT_EQ(nota(5011, "vl_icms_subst"), "0");
    EXPECT_EQ(nota(5011, "vl_icms"), "36");
    EXPECT_EQ(item(5011, 1, "vl_icms"), "18");
}

// A conferência antes do cupom pede a regra geral só quando a substituição vai precisar dela:
// algum item de CST 10, com a empresa e a natureza tributando o ICMS.
TEST_F(CalculoDoICMS, FaltaDaRegraGeralSoComSubstituicaoTributada)
{
    const QString aviso = QString::fromUtf8("O Produto  não possui Regra de ICMS cadastrado");
    struct Caso {
        const char* oQue;
        int produto; // 4: CST 10; 1: CST 00
        bool comRegraGeral;
        const char* tributa; // st_trib_icms da natureza
        bool avisa;
    } casos[] = {
        {"substituição com regra geral", 4, true, "S", false},
        {"substituição sem regra geral", 4, false, "S", true},
        {"sem substituição nem regra geral", 1, false, "S", false},
        {"natureza que não tributa", 4, false, "N", false},
    };
    int id = 5100;
    for (const Caso& c : casos) {
        if (!c.comRegraGeral)
            executa("update tab_regra_grupo set dt_validade_final = '2000-01-01' where "
                    "id_grupo_icms is null");
        executa(QStringLiteral("update tab_nat_operacao set st_trib_icms = '%1' where "
                               "id_nat_operacao = 1")
                    .arg(QLatin1String(c.tributa)));
        operacao(++id, {{c.produto, 1, 10.00}, {3, 1, 5.00}});
        const ConfiguracoesCaixa& conf = caixa().configuracoes;
        EXPECT_EQ(caixa().calculoICMS.FaltaRegraGeral(
                      {id, conf.iNossaEmpresa, 1, conf.sEstado, p.relogio.hoje()}),
                  c.avisa ? aviso : QString())
            << c.oQue;
        executa("update tab_regra_grupo set dt_validade_final = null where id_grupo_icms is "
                "null");
    }
    EXPECT_TRUE(p.mensagens.textos().isEmpty()); // quem avisa é o fechamento
}

TEST(IcmsDaSubstituicao, SoOICMSProprioDosSubstituidosENuncaNegativo)
{
    struct Caso {
        double aliquota, base, proprio, esperado;
    } casos[] = {
        {18, 154, 18, 9.72}, // 27,72 devidos menos o próprio
        {18, 154, 0, 27.72}, // substituído sem ICMS próprio
        {18, 100, 18, 0},    // o próprio cobre o devido
        {12, 100, 18, 0},    // passaria a −6,00: fica zero
        {0, 154, 18, 0},     // destino sem alíquota
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ICMSSubstituicao(Currency::fromDouble(c.aliquota), Currency::fromDouble(c.base),
                                   Currency::fromDouble(c.proprio)),
                  Currency::fromDouble(c.esperado))
            << c.aliquota << " " << c.base << " " << c.proprio;
}

TEST_F(CalculoDoICMS, SubstituicaoNaoTiraOICMSDosOutrosItens)
{
    // um substituído de 10,00 e um tributado de 500,00: tirar os 90,00 do tributado deixaria a
    // substituição negativa
    operacao(5010, {{4, 1, 10.00}, {1, 1, 500.00}});
    calcula();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const double aliquotaCliente =
        valor("select e.po_aliq_icms from cad_end_pessoa ep join tab_cidade c on c.id_cidade = "
              "ep.id_cidade "
              "join tab_estado e on e.sg_estado = c.sg_estado where ep.id_pessoa = 3")
            .toDouble();
    ASSERT_GT(aliquotaCliente, 0);
    EXPECT_EQ(nota(5010, "vl_icms"), "91,8");
    EXPECT_EQ(nota(5010, "vl_base_icms_subst"), "14"); // 10,00 × 1,4
    const Currency esperado =
        Currency::fromDouble(aliquotaCliente / 100 * 14) - Currency::fromDouble(1.80);
    EXPECT_EQ(caixa().calculoICMS.nVl_ICMS_Sub, esperado);
    EXPECT_GT(nota(5010, "vl_icms_subst").replace(',', '.').toDouble(), 0);
}

TEST_F(CalculoDoICMS, CustoRealRepartidoODesconto)
{
    operacao(5007, {{1, 1, 60.00}, {3, 1, 40.00}}, 10.00);
    calcula();
    // total após o desconto 90: a parte de cada item é um valor de quatro casas (60/90 = 0,6667)
    // e a parte do desconto é −10 × 0,6667 = −6,667
    EXPECT_EQ(item(5007, 1, "vl_custo_real"), "42,533"); // 60 − 10,80 de ICMS − 6,667
    EXPECT_EQ(item(5007, 2, "vl_custo_real"), "35,556"); // 40 − 0 − 4,444
}

TEST_F(CalculoDoICMS, TotalZeroDepoisDoDescontoDaCustoRealZero)
{
    operacao(5008, {{1, 1, 10.00}}, 10.00);
    calcula();
    EXPECT_EQ(item(5008, 1, "vl_custo_real"), "0");
    EXPECT_EQ(item(5008, 1, "vl_icms"), "1,8"); // o resto do cálculo segue
}
