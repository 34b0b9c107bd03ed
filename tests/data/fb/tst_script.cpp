#include "BancoTeste.h"
#include "Query.h"
#include "ScriptSql.h"

TEST(ScriptSql, DivideRespeitandoTerminadorLiteraisEComentarios)
{
    const QStringList comandos = fb::splitScript("-- cabeçalho; com ponto e vírgula\n"
                                                 "create table A (X varchar(5) default ';');\n"
                                                 "/* bloco; */ insert into A values ('a;b');\n"
                                                 "set term ^ ;\n"
                                                 "create procedure P as begin exit; end^\n"
                                                 "set term ; ^\n"
                                                 "commit;");
    // Four commands: the table, the insert, the procedure and the commit. The comment text and
    // both `set term` lines produce none.
    ASSERT_EQ(comandos.size(), 4);
    EXPECT_EQ(comandos[0], "create table A (X varchar(5) default ';')");
    EXPECT_EQ(comandos[1], "insert into A values ('a;b')");
    // The `;` after `exit` stays because the terminator is `^` at that point, and only the final
    // `^` is removed.
    EXPECT_EQ(comandos[2], "create procedure P as begin exit; end");
    EXPECT_EQ(comandos[3], "commit");
}

using teste::ComBanco;

TEST_F(ComBanco, ScriptCriaObjetosUsaveis)
{
    fb::runScript(banco, *tr,
                  "create table B (N integer);\n"
                  "set term ^ ;\n"
                  "create procedure SOMA_B returns (T integer) as begin "
                  "select sum(N) from B into :T; end^\n"
                  "set term ; ^\n"
                  "insert into B values (2);\ninsert into B values (3);\ncommit;");
    fb::Query q(banco, *tr);
    q.setSql("execute procedure SOMA_B");
    q.open();
    // `T` is the sum of the two inserted rows, 2 + 3 = 5, so the procedure ran against the data
    // the same script inserted.
    EXPECT_EQ(q.fieldByName("T").asInteger(), 5);
}
