// A substituição tributária no fechamento: a venda de um produto de CST 10 fecha com os valores
// da regra geral; sem regra geral ela para antes do cupom, nada impresso, a venda na tela.
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "FechamentoDaVenda.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"

#include <cmath>

using teste::CaixaTeste;

namespace
{

// Dez cervejas (4,29; regra do grupo de CST 10, 18 %) registradas e prontas para fechar no
// cupom, com a impressora emulada programada com as alíquotas da loja.
class SubstituicaoNoFechamento : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        caixa().venda.dQuantidade = 10;
        RegistroDeItem(servicos(), tela).RegistraItem(CodigoDeBarrasDemo(9));
        id = caixa().venda.idNFComercio;
        ASSERT_GT(id, 0);
        p.mensagens.limpa();
    }
    bool fecha()
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        try {
            f.FechaOperacao(teste::FechamentoSimples(servicos(), Currency::fromDouble(42.90)));
        } catch (const ParadaSilenciosa&) {
            return false;
        }
        return true;
    }
    QString daOperacao(const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    // A alíquota interna do estado do cliente da venda, a do devido na substituição.
    double aliquotaDoCliente()
    {
        return valor(QStringLiteral("select e.po_aliq_icms from cad_end_pessoa ep join tab_cidade "
                                    "c on c.id_cidade = ep.id_cidade join tab_estado e on "
                                    "e.sg_estado = c.sg_estado where ep.id_pessoa = %1")
                         .arg(caixa().configuracoes.iCliente))
            .toDouble();
    }

    int id = 0;
};

} // namespace

// A margem é a da regra geral (50 %), não a da regra do produto (40 %): base 42,90 × 1,5 =
// 64,35; o devido pela alíquota do cliente menos o ICMS próprio (42,90 × 18 % = 7,72).
TEST_F(SubstituicaoNoFechamento, FechaComOsValoresDaRegraGeral)
{
    executa("insert into tab_regra_icms (id_regra_icms, ds_regra_icms, id_tribut_icms, "
            "po_aliq_icms, po_reducao_icms, po_val_agregado) values (90, 'GERAL MVA 50', 10, 18, "
            "0, 50)");
    executa("update tab_regra_grupo set id_regra_icms = 90 where id_grupo_icms is null");
    const double aliquota = aliquotaDoCliente();
    ASSERT_GT(aliquota, 0);
    ASSERT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("vl_icms"), "7,72");
    EXPECT_EQ(daOperacao("vl_base_icms_subst"), "64,35");
    const Currency st = Currency::fromDouble(aliquota / 100 * 64.35) - Currency::fromDouble(7.72);
    EXPECT_EQ(valor(QStringLiteral("select cast(vl_icms_subst * 100 as integer) from "
                                   "mov_nf_comercio where id_nf_comercio = %1")
                        .arg(id))
                  .toInt(),
              static_cast<int>(std::lround(st.toDouble() * 100)));
    EXPECT_EQ(valor(QStringLiteral("select id_tribut_icms || '/' || trim(cd_situacao_tributaria) "
                                   "from mov_nf_comercio_item where id_nf_comercio = %1")
                        .arg(id)),
              "10/010");
    EXPECT_EQ(p.bobinaDaImpressora().count("CERVEJA PILSEN"), 1);
}

// Sem regra geral, a recusa vem com a conferência dos itens, antes do cupom: o aviso do cálculo,
// nenhum papel, nenhum número, e a venda continua na tela. A regra geral de volta, a mesma venda
// fecha.
TEST_F(SubstituicaoNoFechamento, SemRegraGeralParaAntesDoCupom)
{
    executa("update tab_regra_grupo set dt_validade_final = '2000-01-01' where id_grupo_icms is "
            "null");
    const int cooAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;
    const QString fitaAntes = p.bobinaDaImpressora();
    EXPECT_FALSE(fecha());
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("O Produto  não possui Regra de ICMS cadastrado")});
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Erro);
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cooAntes);
    EXPECT_EQ(p.bobinaDaImpressora(), fitaAntes);
    EXPECT_EQ(daOperacao("coalesce(nr_nota_fiscal, 0) || '/' || id_st_nf"), "0/1");
    EXPECT_EQ(caixa().venda.idNFComercio, id);
    EXPECT_FALSE(tela.bobina.isEmpty());

    executa("update tab_regra_grupo set dt_validade_final = null where id_grupo_icms is null");
    p.mensagens.limpa();
    EXPECT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
}
