// O módulo de dados sobre o banco: AdicionaID, as consultas e os inserts largos.
#include "ComandosEmBloco.h"
#include "Query.h"
#include "TelaPrincipalTeste.h"

using teste::TelaPrincipalTeste;

namespace
{

class ModuloDados : public TelaPrincipalTeste
{
protected:
    // Counts rows through a transaction of its own rather than the one the data module writes in,
    // which is why the tests commit before calling it. The table name is pasted straight into the
    // SQL, so pass only fixed names.
    int conta(const QString& tabela)
    {
        fb::Transaction tr(p.caixa->conexao.IBD_Teste);
        fb::Query q(p.caixa->conexao.IBD_Teste, tr);
        q.setSql("select count(*) from " + tabela);
        q.open();
        return q.field(0).asInteger();
    }
};

} // namespace

TEST_F(ModuloDados, AdicionaIDVazioMaximoENegativo)
{
    // A table with no rows must yield 1, not 0.
    EXPECT_EQ(dm->AdicionaID("mov_pdv_resumo", "id_pdv_resumo"), 1);
    dm->ExecutaSQL(dm->IBQ_GEN, "insert into tab_frete (id_frete, ds_frete) values (41, 'X')",
                   true);
    // With 41 as the largest key the next one is 42, so AdicionaID is expected to return the
    // maximum plus one.
    EXPECT_EQ(dm->AdicionaID("tab_frete", "id_frete"), 42);
    // Emptying the table first makes -3 the only key, so the expected 1 shows that a negative
    // maximum is not simply incremented to -2.
    dm->ExecutaSQL(dm->IBQ_GEN, "delete from tab_canal_divulgacao", false);
    dm->ExecutaSQL(dm->IBQ_GEN,
                   "insert into tab_canal_divulgacao (id_canal_divulgacao) values (-3)", true);
    EXPECT_EQ(dm->AdicionaID("tab_canal_divulgacao", "id_canal_divulgacao"), 1);
    // The same call through the main screen is expected to accept table and column names written
    // in mixed case.
    EXPECT_EQ(principal->AdicionaID("Cad_PEssoa", "id_PEssoa"), 33); // maior do demo: 32
}

TEST_F(ModuloDados, AbreSQLEExecutaSQLUsamATransacaoGeral)
{
    // The query is built on IBTransaction1 on purpose: the check below expects AbreSQL to move it
    // onto the main screen's IBT_Gen before opening it.
    fb::Query q(p.caixa->conexao.IBD_Teste, p.caixa->conexao.IBTransaction1);
    dm->AbreSQL(q, "select count(*) from tab_cidade");
    EXPECT_EQ(&q.transaction(), &principal->IBT_Gen);
    // Expects the demonstration data to hold 16 rows in tab_cidade.
    EXPECT_EQ(q.field(0).asInteger(), 16);
}

TEST_F(ModuloDados, CadaInsertLargoGravaLinhaSoComChaveENaoNulos)
{
    // Each case pairs one of the data module's datasets with its table and the smallest set of
    // values it needs, which is the key plus the columns that cannot be null.
    struct Caso {
        fb::Query* consulta;
        const char* tabela;
        std::vector<std::pair<const char*, fb::Value>> valores;
    } casos[] = {
        {&dm->IBQ_NF_COMERCIO,
         "mov_nf_comercio",
         {{"ID_NF_COMERCIO", 9001},
          {"ID_EMPRESA", 1},
          {"ID_DESTINATARIO_REMETENTE", 2},
          {"ID_NAT_OPERACAO", 1},
          {"DT_EMISSAO", QDate(2026, 12, 12)},
          {"ID_ST_NF", 1}}},
        {&dm->IBQ_NF_COMERCIO_ITEM,
         "mov_nf_comercio_item",
         {{"ID_NF_COMERCIO_ITEM", 9001}, {"ID_NF_COMERCIO", 9001}, {"ID_PRODUTO", 1}}},
        {&dm->IBQ_FINANCEIRO,
         "mov_financeiro",
         {{"ID_FINANCEIRO", 9001},
          {"ID_EMPRESA", 1},
          {"ID_PESSOA", 2},
          {"DT_EMISSAO", QDate(2026, 12, 12)},
          {"DT_VENCTO", QDate(2026, 12, 12)},
          {"VL_DOCUMENTO", 10.0},
          {"ID_TP_MOV_FINANC", 1},
          {"ID_MOTIVO_FINANC", 1}}},
        {&dm->IBQ_PDV_RESUMO,
         "mov_pdv_resumo",
         {{"ID_PDV_RESUMO", 1},
          {"DT_EMISSAO", QDate(2026, 12, 12)},
          {"NO_PDV_SERIE", "X"},
          {"NO_ECF", 1},
          {"NO_REDUCAO_Z", 1},
          {"VL_VENDA_BRUTA", 0.0},
          {"VL_TOTAL_GERAL", 0.0}}},
        {&dm->IBQ_PDV_TRIBUTOS,
         "mov_pdv_tributos",
         {{"ID_PDV_TRIBUTOS", 1},
          {"DT_EMISSAO", QDate(2026, 12, 12)},
          {"NO_PDV_SERIE", "X"},
          {"CD_SITUACAO_TRIB", "F"},
          {"VL_ACUMULADO", 1.0}}},
        {&dm->IBQ_Cliente_inserir,
         "cad_pessoa",
         {{"ID_PESSOA", 9001},
          {"CD_PESSOA", "90012"},
          {"NM_PESSOA", "NOVO"},
          {"NM_PESQUISA", "NOVO"}}},
        {&dm->IBQ_end_Cliente_inserir,
         "cad_end_pessoa",
         {{"ID_END_PESSOA", 9001},
          {"ID_PESSOA", 9001},
          {"ID_CIDADE", 1},
          {"NO_CEP", "01001000"},
          {"NM_LOGRADOURO", "RUA A"}}},
        {&dm->IBQ_contato_Cliente_inserir,
         "cad_contato_pessoa",
         {{"ID_CONTATO_PESSOA", 9001}, {"ID_PESSOA", 9001}}},
        {&dm->IBQ_Mov_Log_Controle, "mov_log_controle", {{"ID_LOG_EVENTO", 1}}},
    };
    // For each dataset the row count is taken first, then one row goes through insert, post and
    // applyUpdates and is committed retaining, so the counting transaction sees exactly one more
    // row. The item, address and contact cases reuse key 9001 from the case just before them, so
    // keep the array in this order.
    for (Caso& c : casos) {
        const int antes = conta(c.tabela);
        fb::Query& q = *c.consulta;
        // Closing before opening makes insert start on a freshly opened result.
        q.close();
        q.open();
        q.insert();
        for (const auto& [campo, valor] : c.valores)
            q.fieldByName(campo).setValue(valor);
        q.post();
        // Every message carries the table name, so a failure inside the loop points to the case
        // that broke.
        EXPECT_NO_THROW(q.applyUpdates()) << c.tabela;
        p.caixa->conexao.IBTransaction1.commitRetaining();
        EXPECT_EQ(conta(c.tabela), antes + 1) << c.tabela;
    }
}

// Calling insert on an opened dataset is enough to see the new-record defaults. Nothing is posted,
// and CT_CLIENTE is expected to stay null, unlike the other flags.
TEST_F(ModuloDados, PadroesDosRegistrosNovos)
{
    dm->IBQ_Cliente_inserir.open();
    dm->IBQ_Cliente_inserir.insert();
    EXPECT_EQ(dm->IBQ_Cliente_inserir.fieldByName("CT_FORNECEDOR").asString(), "N");
    EXPECT_EQ(dm->IBQ_Cliente_inserir.fieldByName("CT_OUTROS_9").asString(), "N");
    EXPECT_EQ(dm->IBQ_Cliente_inserir.fieldByName("CT_CATEGORIA").asString(), "C");
    EXPECT_EQ(dm->IBQ_Cliente_inserir.fieldByName("ST_ATIVO_INATIVO").asString(), "S");
    EXPECT_EQ(dm->IBQ_Cliente_inserir.fieldByName("ID_ST_CREDITO").asInteger(), 1);
    EXPECT_TRUE(dm->IBQ_Cliente_inserir.fieldByName("CT_CLIENTE").isNull());
    dm->IBQ_end_Cliente_inserir.open();
    dm->IBQ_end_Cliente_inserir.insert();
    EXPECT_EQ(dm->IBQ_end_Cliente_inserir.fieldByName("ST_FATURA").asString(), "N");
    EXPECT_TRUE(dm->IBQ_end_Cliente_inserir.fieldByName("ST_COMERCIAL").isNull());
    dm->IBQ_contato_Cliente_inserir.open();
    dm->IBQ_contato_Cliente_inserir.insert();
    EXPECT_EQ(dm->IBQ_contato_Cliente_inserir.fieldByName("ST_FAX_PRINCIPAL").asString(), "N");
}

TEST_F(ModuloDados, ListaDeProdutosComPromocaoEMascaraDoParametro)
{
    fb::Query& q = dm->IBQ_CAD_PRODUTOS;
    // Narrows the dataset's own SQL to products 10 and 12, ordered by key, so the two records come
    // in a known order.
    q.setSql(q.sql() + "\nwhere cp.id_produto in (10, 12) order by cp.id_produto");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("PROMOCAO").asString(), "S"); // vigente
    // The display text uses a comma as the decimal separator and two places under the mask stored
    // in tab_parametro.
    EXPECT_EQ(q.fieldByName("VL_VENDA").displayText(), "2,99");
    q.next();
    EXPECT_EQ(q.fieldByName("PROMOCAO").asString(), "N"); // vencida ontem
    EXPECT_EQ(q.fieldByName("VL_VENDA").displayText(), "24,90");
    // The new mask shows only after the dataset is closed and reopened, and then it gives three
    // decimal places.
    dm->ExecutaSQL(dm->IBQ_GEN, "update tab_parametro set fm_mascara_valor = '#,##0.000'", true);
    q.close();
    q.open();
    EXPECT_EQ(q.fieldByName("VL_VENDA").displayText(), "2,990");
    EXPECT_EQ(q.displayLabel("NM_PRODUTO_REDUZIDO"), "Nome do Produto");
}

TEST_F(ModuloDados, PromocaoPeloDiaDoRelogioDoCaixaNasBordasDoPeriodo)
{
    // o produto 10 está em promoção de hoje - 3 a hoje + 10; o servidor está sempre noutro dia
    struct Caso {
        int dias;
        const char* promocao;
    } casos[] = {{-4, "N"}, {-3, "S"}, {10, "S"}, {11, "N"}, {400, "N"}};
    fb::Query& q = dm->IBQ_CAD_PRODUTOS;
    q.setSql(q.sql() + "\nwhere cp.id_produto = 10");
    for (const Caso& k : casos) {
        // Only the cash register's clock moves, and reopening the query each time makes PROMOCAO
        // be computed again for that day.
        p.relogio.ajusta(teste::Agora().addDays(k.dias));
        q.close();
        q.open();
        EXPECT_EQ(q.fieldByName("PROMOCAO").asString(), k.promocao) << k.dias;
    }
}

// Muitos comandos vão em blocos de EXECUTE BLOCK; cada valor, mesmo texto com aspas, chega inteiro.
TEST_F(ModuloDados, ComandosEmBlocoGravamTodosOsValores)
{
    fb::Transaction& tr = p.caixa->conexao.IBTransaction1;
    // Deleting every freight row first lets the final count equal the number of inserted rows
    // exactly.
    dm->ExecutaSQL(dm->IBQ_GEN, "delete from tab_frete", true);
    ComandosEmBloco bloco(p.caixa->conexao.IBD_Teste, tr);
    const int linhas = 600; // mais que um bloco cabe
    for (int i = 1; i <= linhas; ++i)
        bloco.acrescenta(
            QStringLiteral("insert into tab_frete (id_frete, ds_frete) values (%1, %2)")
                .arg(ComandosEmBloco::Literal(fb::Value(i)),
                     ComandosEmBloco::Literal(QStringLiteral("D'ÁGUA %1").arg(i))));
    // acrescenta runs a block as soon as it fills, so after 600 additions some have already gone
    // and fewer than 600 are still pending.
    EXPECT_LT(bloco.pendentes(), linhas); // os primeiros blocos já foram
    // executa sends whatever is still queued. Without it the last, partial block would never reach
    // the table.
    bloco.executa();
    EXPECT_EQ(bloco.pendentes(), 0);
    // Committing retaining makes the rows visible to conta's own transaction.
    tr.commitRetaining();
    EXPECT_EQ(conta("tab_frete"), linhas);
    fb::Query q(p.caixa->conexao.IBD_Teste, tr);
    // Row 437 lies inside a later block. Its text holds an apostrophe and an accented letter, and
    // both must arrive unchanged.
    q.setSql("select ds_frete from tab_frete where id_frete = 437");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "D'ÁGUA 437");

    // Literal renders values as SQL text: an empty Value becomes null, money keeps four decimals,
    // and a date becomes a typed date literal in year-month-day order.
    EXPECT_EQ(ComandosEmBloco::Literal(fb::Value()), "null");
    EXPECT_EQ(ComandosEmBloco::Literal(fb::Value(Currency::fromDouble(-12.5))), "-12.5000");
    EXPECT_EQ(ComandosEmBloco::Literal(fb::Value(QDate(2026, 12, 13))), "date '2026-12-13'");
}
