// Consultas: parâmetros nomeados, navegação, campos, formatos, reaproveitamento do comando
// preparado, procedimentos e a mensagem de erro do Firebird.
#include "BancoTeste.h"
#include "Error.h"
#include "Query.h"
#include "Statement.h"
#include "StoredProc.h"

using teste::ComBanco;

TEST(ParametrosNomeados, ViramMarcadoresForaDeLiteraisEComentarios)
{
    const fb::NamedSql r = fb::parseNamedParams(
        "select ':falso', \"COL:X\" from t -- :comentario\n"
        "where a = :Id and b = :OLD_ID /* :nada */ and c = :id and d = 'it''s :x'");
    EXPECT_EQ(r.text, "select ':falso', \"COL:X\" from t -- :comentario\n"
                      "where a = ? and b = ? /* :nada */ and c = ? and d = 'it''s :x'");
    EXPECT_EQ(r.names, (std::vector<QString>{"ID", "OLD_ID", "ID"}));
}

// No corpo de um EXECUTE BLOCK, ":nome" é variável do bloco; só a lista de entrada tem
// parâmetros. E um bloco que devolve linhas roda pela consulta.
TEST_F(ComBanco, BlocoComVariaveisRodaComParametrosSoNaEntrada)
{
    const fb::NamedSql r = fb::parseNamedParams(
        "execute block (uf char(2) = :UF) returns (n integer) as begin select count(*) from "
        "tab_cidade where sg_estado = :uf into :n; suspend; end");
    EXPECT_EQ(r.names, (std::vector<QString>{"UF"}));
    EXPECT_TRUE(r.text.endsWith("where sg_estado = :uf into :n; suspend; end"));

    fb::Query q(banco, *tr);
    q.setSql("execute block (uf char(2) = :UF) returns (n integer) as begin select count(*) "
             "from tab_cidade where sg_estado = :uf into :n; suspend; end");
    q.paramByName("UF").setAsString("SP");
    q.open();
    EXPECT_EQ(q.fieldByName("n").asInteger(), 4);
}

TEST_F(ComBanco, ConsultaVaziaConheceAsColunas)
{
    fb::Query q(banco, *tr);
    q.setSql(QStringList{"select * from mov_nf_comercio", "where 0=1"});
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.eof());
    EXPECT_GE(q.fieldCount(), 214);
    EXPECT_TRUE(q.fieldByName("vl_total_nf").isNull());
    EXPECT_THROW(q.fieldByName("NAO_EXISTE"), fb::Error);
}

TEST_F(ComBanco, NavegacaoELocate)
{
    fb::Query q(banco, *tr);
    q.setSql("select ID_CIDADE, NM_CIDADE, SG_ESTADO from TAB_CIDADE where SG_ESTADO = :uf "
             "order by ID_CIDADE");
    q.paramByName("UF").setAsString("SP");
    q.open();
    ASSERT_EQ(q.recordCount(), 4);
    QStringList nomes;
    for (q.first(); !q.eof(); q.next())
        nomes << q.fieldByName("nm_cidade").asString();
    EXPECT_EQ(nomes,
              QStringList({"São Paulo", "Campinas", "Ribeirão Preto", "São José do Rio Preto"}));
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldByName("ID_CIDADE").asInteger(), 16);
    q.prior();
    EXPECT_EQ(q.fieldByName("NM_CIDADE").asString(), "Ribeirão Preto");
    EXPECT_TRUE(q.locate("NM_CIDADE", "Campinas"));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_FALSE(q.locate("NM_CIDADE", "Curitiba"));
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_TRUE(q.locate("ID_CIDADE", 1));
    EXPECT_EQ(q.fieldByName("NM_CIDADE").asString(), "São Paulo");
}

TEST_F(ComBanco, FormatoDeExibicaoValeNasProximasAberturas)
{
    fb::Query q(banco, *tr);
    q.setDisplayFormat("VL_VENDA", "#,##0.00");
    q.setSql("select VL_VENDA from CAD_PRODUTO where ID_PRODUTO = 1");
    q.open();
    EXPECT_EQ(q.fieldByName("VL_VENDA").displayText(), "18,90");
    EXPECT_EQ(q.fieldByName("VL_VENDA").asString(), "18,9");
    q.setDisplayFormat("VL_VENDA", "R$ #,##0.000");
    q.setSql("select VL_VENDA * 100 as VL_VENDA from CAD_PRODUTO where ID_PRODUTO = 1");
    q.open();
    EXPECT_EQ(q.fieldByName("VL_VENDA").displayText(), "R$ 1.890,000");
}

TEST_F(ComBanco, MesmoTextoNaoEPreparadoDeNovo)
{
    fb::Query q(banco, *tr);
    q.setSql("select NM_PRODUTO from CAD_PRODUTO where ID_PRODUTO = :id");
    const int antes = banco.prepareCount();
    for (int id : {1, 2, 3}) {
        q.close();
        q.paramByName("id").setAsInteger(id);
        q.open();
        EXPECT_FALSE(q.fieldByName("NM_PRODUTO").asString().isEmpty());
    }
    fb::Query outra(banco, *tr);
    outra.setSql("select NM_PRODUTO from CAD_PRODUTO where ID_PRODUTO = :id");
    outra.paramByName("id").setAsInteger(4);
    outra.open();
    EXPECT_EQ(banco.prepareCount(), antes + 1);
    outra.close();
    outra.setSql("select NM_PRODUTO from CAD_PRODUTO where ID_PRODUTO = 5");
    outra.open();
    EXPECT_EQ(banco.prepareCount(), antes + 2);
}

TEST_F(ComBanco, ErroDoFirebirdChegaAoChamadorComAMensagem)
{
    fb::Query q(banco, *tr);
    q.setSql("select * from TABELA_QUE_NAO_EXISTE");
    try {
        q.open();
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains("Table unknown")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("TABELA_QUE_NAO_EXISTE"));
        EXPECT_EQ(e.sqlCode(), -204);
    }
    // a conexão segue usável
    q.setSql("select count(*) from TAB_CIDADE");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 16);
    EXPECT_THROW(q.paramByName("naoha"), fb::Error);
}

TEST_F(ComBanco, ProcedimentoDevolveOsParametrosDeSaida)
{
    fb::StoredProc sp(banco, *tr);
    sp.setStoredProcName("SP_GEN_MOV_NF_COMERCIO_ID");
    sp.execProc();
    const int primeiro = sp.output("ID").toInt();
    sp.execProc();
    EXPECT_EQ(sp.output("id").toInt(), primeiro + 1);
    EXPECT_THROW(sp.output("NAO_HA"), fb::Error);

    // também como consulta: EXECUTE PROCEDURE traz uma linha
    fb::Query q(banco, *tr);
    q.setSql("execute procedure SP_GEN_MOV_FINANCEIRO_ID_PRY");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_GT(q.fieldByName("ID").asInteger(), 0);
}

TEST_F(ComBanco, ProcedimentoComEntradaPeloNome)
{
    banco.executeImmediate(*tr, "create procedure DOBRO (VALOR integer, SOMA integer) "
                                "returns (RESULTADO integer) as begin "
                                "RESULTADO = VALOR * 2 + SOMA; end");
    tr->commit();
    fb::StoredProc sp(banco, *tr);
    sp.setStoredProcName("dobro");
    sp.paramByName("SOMA").setAsInteger(1);
    sp.paramByName("valor").setAsInteger(20);
    sp.execProc();
    EXPECT_EQ(sp.output("RESULTADO").toInt(), 41);
}

// Por página: as linhas vêm do mesmo cursor aos poucos; next e last passam da página; uma
// confirmação retida no meio não perde o cursor; fechar com linhas por vir e abrir de novo começa
// do zero.
TEST_F(ComBanco, ConsultaPorPaginaTrazOResto)
{
    fb::Query q(banco, *tr);
    q.setSql("select ID_CIDADE from TAB_CIDADE order by ID_CIDADE");
    q.openPaged(5);
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_TRUE(q.hasMore());
    for (int i = 0; i < 5; ++i)
        q.next(); // da quinta para a sexta: traz a próxima página
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recordCount(), 10);
    tr->commitRetaining();
    EXPECT_EQ(q.fetchMore(3), 3);
    EXPECT_EQ(q.recordCount(), 13);
    q.last();
    EXPECT_EQ(q.recordCount(), 16);
    EXPECT_FALSE(q.hasMore());
    EXPECT_EQ(q.fetchMore(5), 0);
    int anterior = 0;
    for (q.first(); !q.eof(); q.next()) { // todas, na ordem, sem repetir
        EXPECT_GT(q.field(0).asInteger(), anterior);
        anterior = q.field(0).asInteger();
    }

    q.close();
    q.openPaged(2);
    EXPECT_EQ(q.recordCount(), 2);
    fb::Query outra(banco, *tr); // o mesmo texto com o cursor da primeira ainda aberto
    outra.setSql(q.sql());
    outra.open();
    EXPECT_EQ(outra.recordCount(), 16);
    EXPECT_EQ(q.fetchMore(-1), 14);
    q.close();
    q.openPaged(2);
    q.close(); // com linhas por vir
    q.open();
    EXPECT_EQ(q.recordCount(), 16);
    EXPECT_FALSE(q.hasMore());
}
