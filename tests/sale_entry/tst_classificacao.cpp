// A classificação de ICMS de um item: a regra pela prioridade, estado, natureza e validade, e o
// código da impressora pelo CST.
#include "Arredondamento.h"
#include "CaixaTeste.h"
#include "ClassificacaoICMS.h"
#include "Query.h"

using teste::CaixaTeste;

namespace
{

class Classificacao : public CaixaTeste
{
protected:
    QString classifica(int produto, int natureza, const char* estado = "SP")
    {
        return ClassificaICMS(caixa().dm, produto, natureza, estado, p.relogio.hoje(), -7).codigo;
    }
};

} // namespace

TEST(CodigoImpressora, TabelaDosCst)
{
    struct Caso {
        int cst;
        double aliquota;
        const char* codigo;
    } casos[] = {{0, 17, "17,00"}, {10, 18, "18,00"}, {20, 12, "12,00"}, {20, 7, "07,00"},
                 {30, 18, "II"},   {40, 0, "II"},     {41, 0, "II"},     {50, 0, "II"},
                 {51, 0, "SS"},    {90, 0, "SS"},     {60, 0, "FF"},     {70, 0, "FF"},
                 {101, 0, ""}};
    for (const Caso& c : casos)
        EXPECT_EQ(CodigoImpressora(c.cst, c.aliquota), c.codigo) << c.cst;
}

TEST_F(Classificacao, PrioridadeEstadoENaturezaDaRegra)
{
    EXPECT_EQ(classifica(1, 1, "SP"), "18,00"); // grupo 1: regra geral (prioridade 2)
    EXPECT_EQ(classifica(1, 1, "RJ"), "20,00"); // a do RJ tem prioridade 1
    EXPECT_EQ(classifica(6, 1), "II");          // isento
    EXPECT_EQ(classifica(7, 1), "FF");          // ST já recolhida
    EXPECT_EQ(classifica(16, 1), "SS");         // outras
    // grupo 6 só vale para as naturezas da lista 5102;5405;
    EXPECT_EQ(classifica(9, 3), "18,00"); // natureza 5405
    EXPECT_EQ(classifica(9, 2), "");      // natureza 5103 fora da lista
    executa("update tab_nat_operacao set cd_interno = '540' where id_nat_operacao = 3");
    EXPECT_EQ(classifica(9, 3), ""); // 540 não casa com 5405;
}

TEST_F(Classificacao, ValidadeDaRegraEAntesDaPrimeiraVenda)
{
    // grupo 7: a regra de 7% venceu ontem; vale a de 12%
    EXPECT_EQ(classifica(18, 1), "12,00");
    executa(QStringLiteral(
                "update tab_regra_grupo set dt_validade_final = '%1' where id_regra_grupo = 9")
                .arg(p.relogio.hoje().toString("yyyy-MM-dd")));
    EXPECT_EQ(classifica(18, 1), "07,00");
    // natureza 0 (antes do primeiro fechamento): nenhuma regra, e a regra anterior fica
    const ClassificacaoICMS c = ClassificaICMS(caixa().dm, 1, 0, "SP", p.relogio.hoje(), -7);
    EXPECT_EQ(c.codigo, "");
    EXPECT_EQ(c.regra, -7);
}

TEST_F(Classificacao, RegraECsosnGuardadosEProdutoSemGrupo)
{
    const ClassificacaoICMS c = ClassificaICMS(caixa().dm, 2, 1, "SP", p.relogio.hoje(), 0);
    EXPECT_EQ(c.codigo, "18,00"); // CST 20, alíquota 18 com base reduzida
    EXPECT_EQ(c.regra, 2);
    EXPECT_EQ(c.csosn, "102");
    EXPECT_EQ(ClassificaICMS(caixa().dm, 31, 1, "SP", p.relogio.hoje(), 5).codigo, "");
}

TEST(Arredondar, ExemplosDaRegra)
{
    struct Caso {
        double valor, esperado;
    } casos[] = {{2.344, 2.34},   {2.345, 2.34}, {2.355, 2.36}, {2.3449, 2.34},
                 {-2.345, -2.34}, {0.125, 0.12}, {0.135, 0.14}};
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(ArredondaValor(c.valor, 2), c.esperado) << c.valor;
}
