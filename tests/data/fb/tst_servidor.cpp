// Pelo servidor Firebird (TCP em 127.0.0.1): criar o banco, ida e volta de valores, procedimento.
#include "BancoTeste.h"
#include "EsquemaBanco.h"
#include "Query.h"
#include "StoredProc.h"

#include <QDir>
#include <QFile>

TEST(Servidor, IdaEVoltaPeloServidor)
{
    const teste::Servidor s = teste::servidor();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // o processo do servidor precisa criar e abrir o arquivo nesta pasta
    QFile::setPermissions(pasta.path(), QFileDevice::Permissions(0x7777));
    // The `host:path` form makes the connection, creation and later drop go through the server
    // process, not a local file open.
    const QString nome = s.host + ":" + QDir(pasta.path()).filePath("servidor.fdb");
    CriaBancoComEsquema(nome, s.usuario, s.senha);

    fb::Database banco;
    banco.connect(nome, s.usuario, s.senha);
    {
        fb::Transaction tr(banco);
        fb::Query q(banco, tr);
        q.setSql(
            "insert into TAB_CIDADE (ID_CIDADE, NM_CIDADE, SG_ESTADO) values (:id, :nome, :uf)");
        q.paramByName("id").setAsInteger(1);
        q.paramByName("nome").setAsString("São João d'Aliança");
        q.paramByName("uf").setAsString("GO");
        q.execSQL();
        // `commitRetaining` makes the row visible to the second transaction while `tr` stays
        // active for the stored procedure below.
        tr.commitRetaining();

        // A `NoWait` transaction fails at once on a lock conflict instead of waiting.
        fb::Transaction geral(banco, fb::Transaction::Lock::NoWait);
        fb::Query l(banco, geral);
        l.setSql("select NM_CIDADE, SG_ESTADO, udf_upper(NM_CIDADE) as MAIUSCULO from TAB_CIDADE "
                 "where ID_CIDADE = :id");
        l.paramByName("id").setAsInteger(1);
        l.open();
        ASSERT_EQ(l.recordCount(), 1);
        EXPECT_EQ(l.fieldByName("NM_CIDADE").asString(), QString::fromUtf8("São João d'Aliança"));
        EXPECT_EQ(l.fieldByName("SG_ESTADO").asString(), "GO");
        // The expected value has the accented letters uppercased as well, so the UTF-8 text goes
        // through the server-side function and back unchanged.
        EXPECT_EQ(l.fieldByName("MAIUSCULO").asString(), QString::fromUtf8("SÃO JOÃO D'ALIANÇA"));

        fb::StoredProc sp(banco, tr);
        sp.setStoredProcName("SP_GEN_CAD_PESSOA_CD_PESSOA");
        sp.execProc();
        // The database was created just above, so the first value this procedure returns is
        // expected to be 1.
        EXPECT_EQ(sp.output("ID").toInt(), 1);
    }
    // The block above has already destroyed the queries and both transactions, so none of them
    // outlives the connection.
    banco.disconnect();
    // The drop also goes through the server, removing the file before the temporary folder is
    // deleted.
    fb::Database::drop(nome, s.usuario, s.senha);
}
