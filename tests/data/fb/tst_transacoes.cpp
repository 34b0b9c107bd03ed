// Duas transações na mesma conexão, commit retaining, espera e conflito, desconexão.
#include "BancoTeste.h"
#include "Error.h"
#include "Query.h"

#include <QElapsedTimer>

using teste::ComBanco;

namespace
{

int contaCidades(fb::Database& banco, fb::Transaction& tr, const char* nome)
{
    fb::Query q(banco, tr);
    q.setSql("select count(*) from TAB_CIDADE where NM_CIDADE = :nome");
    q.paramByName("nome").setAsString(nome);
    q.open();
    return q.field(0).asInteger();
}

void insereCidade(fb::Database& banco, fb::Transaction& tr, int id, const char* nome)
{
    fb::Query q(banco, tr);
    q.setSql("insert into TAB_CIDADE (ID_CIDADE, NM_CIDADE, SG_ESTADO) values (:id, :nome, 'SP')");
    q.paramByName("id").setAsInteger(id);
    q.paramByName("nome").setAsString(nome);
    q.execSQL();
}

} // namespace

TEST_F(ComBanco, CommitRetainingDeUmaTransacaoEVistoPelaOutra)
{
    fb::Transaction geral(banco, fb::Transaction::Lock::NoWait); // como IBT_Gen
    insereCidade(banco, *tr, 100, "Sorocaba");
    EXPECT_EQ(contaCidades(banco, geral, "Sorocaba"), 0); // ainda não confirmado
    tr->commitRetaining();
    EXPECT_TRUE(tr->active());
    EXPECT_EQ(contaCidades(banco, geral, "Sorocaba"), 1);
    insereCidade(banco, geral, 101, "Jundiaí");
    geral.commitRetaining();
    EXPECT_EQ(contaCidades(banco, *tr, "Jundiaí"), 1);
}

TEST_F(ComBanco, RollbackDesfazOQueNaoFoiConfirmado)
{
    insereCidade(banco, *tr, 102, "Bauru");
    tr->rollback();
    EXPECT_FALSE(tr->active());
    EXPECT_EQ(contaCidades(banco, *tr, "Bauru"), 0); // começa sozinha de novo
    insereCidade(banco, *tr, 103, "Marília");
    tr->rollbackRetaining();
    EXPECT_EQ(contaCidades(banco, *tr, "Marília"), 0);
}

TEST_F(ComBanco, TransacaoSemEsperaFalhaNaHoraNoConflito)
{
    fb::Transaction geral(banco, fb::Transaction::Lock::NoWait);
    fb::Query a(banco, *tr);
    a.setSql("update TAB_CIDADE set NM_CIDADE = 'Sampa' where ID_CIDADE = 1");
    a.execSQL();
    EXPECT_EQ(a.rowsAffected(), 1u);
    fb::Query b(banco, geral);
    b.setSql("update TAB_CIDADE set NM_CIDADE = 'SP' where ID_CIDADE = 1");
    try {
        b.execSQL();
        FAIL() << "o registro está preso pela outra transação";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains("conflict", Qt::CaseInsensitive) ||
                    e.message().contains("deadlock", Qt::CaseInsensitive))
            << e.message().toStdString();
        EXPECT_TRUE(e.lockConflict());
    }
}

// Um caixa parado no meio de uma atualização não pode congelar o outro: a espera termina no
// prazo da conexão, com um erro que se sabe ser de registro preso.
TEST_F(ComBanco, EsperaPorRegistroPresoTerminaNoPrazo)
{
    fb::Database outroCaixa;
    outroCaixa.connect(copia->caminho(), teste::Usuario, teste::Senha);
    fb::Transaction dele(outroCaixa);
    fb::Query prende(outroCaixa, dele);
    prende.setSql("update TAB_CIDADE set NM_CIDADE = 'Sampa' where ID_CIDADE = 1");
    prende.execSQL();

    banco.setLockTimeout(2);       // o Firebird conta a espera em segundos inteiros
    fb::Transaction espera(banco); // com espera, como IBTransaction1
    fb::Query q(banco, espera);
    q.setSql("update TAB_CIDADE set NM_CIDADE = 'SP' where ID_CIDADE = 1");
    QElapsedTimer relogio;
    relogio.start();
    try {
        q.execSQL();
        FAIL() << "o registro está preso pelo outro caixa";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.lockConflict()) << e.message().toStdString();
    }
    EXPECT_GE(relogio.elapsed(), 900);
    EXPECT_LT(relogio.elapsed(), 5000);

    // solto o registro, a mesma atualização passa
    dele.rollback();
    espera.rollback();
    q.execSQL();
    EXPECT_EQ(q.rowsAffected(), 1u);
}

// A conexão derrubada do lado do servidor (como num reinício dele) dá um erro que se sabe ser de
// conexão perdida; reconectar traz de volta transações e comandos, e as linhas já lidas ficam.
TEST_F(ComBanco, ConexaoDerrubadaReconectaEContinua)
{
    fb::Query lidas(banco, *tr);
    lidas.setSql("select NM_CIDADE from TAB_CIDADE where ID_CIDADE = 1");
    lidas.open();
    const QString nome = lidas.field(0).asString();
    insereCidade(banco, *tr, 104, "Perdida"); // não confirmada: morre com a conexão

    fb::Database administrador;
    administrador.connect(copia->caminho(), teste::Usuario, teste::Senha);
    fb::Transaction adm(administrador);
    fb::Query derruba(administrador, adm);
    derruba.setSql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    derruba.execSQL();
    adm.commit();

    EXPECT_FALSE(banco.alive());
    try {
        contaCidades(banco, *tr, "Perdida");
        FAIL() << "a conexão foi derrubada";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    banco.reconnect();
    EXPECT_TRUE(banco.alive());
    EXPECT_EQ(lidas.field(0).asString(), nome);
    EXPECT_EQ(contaCidades(banco, *tr, "Perdida"), 0);
    insereCidade(banco, *tr, 105, "Achada");
    tr->commit();
    EXPECT_EQ(contaCidades(banco, *tr, "Achada"), 1);
}

TEST_F(ComBanco, CommitEReinicioDeixaATransacaoAtiva)
{
    insereCidade(banco, *tr, 104, "Franca");
    tr->commitAndRestart();
    EXPECT_TRUE(tr->active());
    fb::Transaction outra(banco);
    EXPECT_EQ(contaCidades(banco, outra, "Franca"), 1);
}

TEST_F(ComBanco, DesconectarDesfazTransacoesAbertasSemQuebrar)
{
    fb::Transaction geral(banco, fb::Transaction::Lock::NoWait);
    insereCidade(banco, *tr, 105, "Limeira");
    contaCidades(banco, geral, "Limeira");
    banco.disconnect();
    EXPECT_FALSE(banco.connected());
    EXPECT_FALSE(tr->active());
    EXPECT_FALSE(geral.active());
    fb::Query q(banco, *tr);
    q.setSql("select 1 from rdb$database");
    EXPECT_THROW(q.open(), fb::Error);
    banco.connect(copia->caminho(), teste::Usuario, teste::Senha);
    EXPECT_EQ(contaCidades(banco, *tr, "Limeira"), 0);
}

TEST_F(ComBanco, MuitosCiclosDeCursorComandoETransacaoNaoLiberamDuasVezes)
{
    // cada commit, close e free bem-sucedido já libera a interface no Firebird 3; uma liberação
    // a mais aqui derrubaria o processo
    for (int i = 0; i < 300; ++i) {
        fb::Query q(banco, *tr);
        q.setSql(
            QStringLiteral("select %1 from TAB_CIDADE where ID_CIDADE < %2").arg(i).arg(i % 7));
        q.open();
        if (i % 3 == 0)
            tr->commit();
    }
    EXPECT_GE(banco.prepareCount(), 300);
    fb::Transaction curta(banco);
    EXPECT_EQ(contaCidades(banco, curta, "Curitiba"), 1);
}

TEST(Conexao, BancoInexistenteDaErroComMensagem)
{
    fb::Database banco;
    try {
        banco.connect("/nao/existe/banco.fdb", teste::Usuario, teste::Senha);
        FAIL();
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().contains("/nao/existe/banco.fdb")) << e.message().toStdString();
    }
    EXPECT_FALSE(banco.connected());
}

TEST_F(ComBanco, ConsultaQueSobreviveADesconexaoNaoQuebraAoSerDestruida)
{
    auto q = std::make_unique<fb::Query>(banco, *tr);
    q->setSql("select count(*) from TAB_CIDADE");
    q->open();
    banco.disconnect();
    banco.connect(copia->caminho(), teste::Usuario, teste::Senha);
    q->close();
    q->open(); // prepara de novo na conexão nova
    EXPECT_EQ(q->field(0).asInteger(), 16);
    banco.disconnect();
    q.reset();
}
