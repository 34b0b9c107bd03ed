// Atualizações em cache: as linhas pendentes vão ao banco pelos comandos do UpdateSql.
#include "BancoTeste.h"
#include "Error.h"
#include "Query.h"
#include "UpdateSql.h"

using teste::ComBanco;

namespace
{

class Atualizacoes : public ComBanco
{
protected:
    void SetUp() override
    {
        ComBanco::SetUp();
        banco.executeImmediate(*tr, "create table CLIENTE_T (ID integer not null primary key, "
                                    "NOME varchar(30), OBS varchar(20) default 'padrão', "
                                    "VALOR numeric(18,2))");
        tr->commit();
        update = fb::UpdateSql::forTable("CLIENTE_T", "ID", {"ID", "NOME", "OBS", "VALOR"});
    }

    int conta(const QString& onde)
    {
        fb::Transaction outra(banco);
        fb::Query q(banco, outra);
        q.setSql("select count(*) from CLIENTE_T where " + onde);
        q.open();
        return q.field(0).asInteger();
    }

    fb::UpdateSql update;
};

} // namespace

TEST(UpdateSql, ComandosDoPadrao)
{
    const fb::UpdateSql u = fb::UpdateSql::forTable("mov_log_controle", "ID_LOG_CONTROLE",
                                                    {"ID_LOG_CONTROLE", "ID_LOG_EVENTO"});
    EXPECT_EQ(u.insertSql, "insert into mov_log_controle (ID_LOG_CONTROLE, ID_LOG_EVENTO) values "
                           "(:ID_LOG_CONTROLE, :ID_LOG_EVENTO)");
    EXPECT_EQ(u.modifySql, "update mov_log_controle set ID_LOG_CONTROLE = :ID_LOG_CONTROLE, "
                           "ID_LOG_EVENTO = :ID_LOG_EVENTO where ID_LOG_CONTROLE = "
                           ":OLD_ID_LOG_CONTROLE");
    EXPECT_EQ(u.deleteSql,
              "delete from mov_log_controle where ID_LOG_CONTROLE = :OLD_ID_LOG_CONTROLE");
}

TEST_F(Atualizacoes, InsereEditaEExcluiPelasLinhasPendentes)
{
    fb::Query q(banco, *tr);
    q.setUpdateObject(&update);
    q.setSql("select ID, NOME, VALOR from CLIENTE_T where 0=1"); // sem a coluna OBS
    q.open();
    q.append();
    q.fieldByName("ID").setAsInteger(1);
    q.fieldByName("NOME").setAsString("ANA");
    q.fieldByName("VALOR").setAsString("10,5");
    q.post();
    q.append();
    q.fieldByName("ID").setAsInteger(2);
    q.fieldByName("NOME").setAsString("BENTO");
    q.post();
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(conta("1=1"), 0); // nada no banco antes de aplicar
    q.applyUpdates();
    tr->commitRetaining();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(conta("ID = 1 and NOME = 'ANA' and VALOR = 10.5"), 1);
    // a coluna que a consulta não tem vai nula (nem o default da coluna)
    EXPECT_EQ(conta("ID = 2 and OBS is null and VALOR is null"), 1);

    fb::Query e(banco, *tr);
    e.setUpdateObject(&update);
    e.setSql("select * from CLIENTE_T order by ID");
    e.open();
    ASSERT_TRUE(e.locate("ID", 2));
    e.edit();
    e.fieldByName("ID").setAsInteger(20); // troca até a chave: o where usa OLD_ID
    e.fieldByName("OBS").setAsString("editado");
    e.post();
    ASSERT_TRUE(e.locate("ID", 1));
    e.remove();
    e.applyUpdates();
    tr->commitRetaining();
    EXPECT_EQ(conta("ID = 20 and NOME = 'BENTO' and OBS = 'editado'"), 1);
    EXPECT_EQ(conta("ID in (1, 2)"), 0);
}

TEST_F(Atualizacoes, NovoRegistroRecebeOsPadroesDoGancho)
{
    fb::Query q(banco, *tr);
    q.setUpdateObject(&update);
    q.onNewRecord = [](fb::Query& novo) {
        novo.fieldByName("NOME").setAsString("CONSUMIDOR");
        novo.fieldByName("OBS").setAsString("S");
    };
    q.setSql("select * from CLIENTE_T where 0=1");
    q.open();
    q.insert();
    EXPECT_EQ(q.state(), fb::Query::State::Insert);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "CONSUMIDOR");
    q.fieldByName("ID").setAsInteger(5);
    q.fieldByName("OBS").clear();
    q.post();
    q.applyUpdates();
    tr->commitRetaining();
    EXPECT_EQ(conta("ID = 5 and NOME = 'CONSUMIDOR' and OBS is null"), 1);
}

TEST_F(Atualizacoes, ChaveNulaEPreenchidaPeloGatilhoDoBanco)
{
    const fb::UpdateSql log =
        fb::UpdateSql::forTable("mov_log_controle", "ID_LOG_CONTROLE",
                                {"ID_LOG_CONTROLE", "ID_LOG_EVENTO", "DH_LOG_EVENTO",
                                 "ID_LOG_USUARIO", "ID_LOG_REGISTRO", "DS_LOG_OBSERVACAO"});
    fb::Query q(banco, *tr);
    q.setUpdateObject(&log);
    q.setSql("select * from mov_log_controle where 0=1");
    q.open();
    q.append();
    q.fieldByName("ID_LOG_EVENTO").setAsInteger(1);
    q.fieldByName("DS_LOG_OBSERVACAO").setAsString("registro de teste");
    q.post();
    q.applyUpdates();
    tr->commitRetaining();

    fb::Query v(banco, *tr);
    v.setSql("select ID_LOG_CONTROLE, gen_id(GEN_MOV_LOG_CONTROLE, 0) as GERADOR from "
             "mov_log_controle where DS_LOG_OBSERVACAO = 'registro de teste'");
    v.open();
    ASSERT_EQ(v.recordCount(), 1);
    EXPECT_FALSE(v.fieldByName("ID_LOG_CONTROLE").isNull());
    EXPECT_EQ(v.fieldByName("ID_LOG_CONTROLE").asInteger(), v.fieldByName("GERADOR").asInteger());
    // a linha na memória tem a chave que o gatilho deu (volta pelo RETURNING)
    EXPECT_EQ(q.fieldByName("ID_LOG_CONTROLE").asInteger(), v.fieldByName("GERADOR").asInteger());
}

TEST_F(Atualizacoes, AlteracaoOuExclusaoDeLinhaQueOutraEstacaoApagouFalha)
{
    fb::Query q(banco, *tr);
    q.setUpdateObject(&update);
    q.setSql("select * from CLIENTE_T where 0=1");
    q.open();
    for (int id : {1, 2}) {
        q.append();
        q.fieldByName("ID").setAsInteger(id);
        q.post();
    }
    q.applyUpdates();
    tr->commit();
    // outro caixa apaga as duas linhas depois que esta consulta as leu
    fb::Transaction leitura(banco);
    fb::Query e(banco, leitura);
    e.setUpdateObject(&update);
    e.setSql("select * from CLIENTE_T order by ID");
    e.open();
    {
        fb::Transaction outro(banco);
        banco.executeImmediate(outro, "delete from CLIENTE_T");
        outro.commit();
    }
    e.edit();
    e.fieldByName("NOME").setAsString("PERDIDO");
    e.post();
    EXPECT_THROW(e.applyUpdates(), fb::Error);
    EXPECT_TRUE(e.updatesPending()); // nada passa por gravado
    e.cancelUpdates();
    ASSERT_TRUE(e.locate("ID", 2));
    e.remove();
    EXPECT_THROW(e.applyUpdates(), fb::Error);
}

TEST_F(Atualizacoes, CampoDeConsultaFechadaNaoELido)
{
    fb::Query q(banco, *tr);
    q.setSql("select ID, NOME from CLIENTE_T");
    q.open();
    const fb::Field id = q.fieldByName("ID");
    q.close();
    EXPECT_THROW(id.value(), fb::Error);
    EXPECT_THROW(q.fieldByName("NOME").asString(), fb::Error);
}

TEST_F(Atualizacoes, FalhaAoAplicarDeixaAsLinhasPendentesECancelarDescarta)
{
    fb::Query q(banco, *tr);
    q.setUpdateObject(&update);
    q.setSql("select * from CLIENTE_T where 0=1");
    q.open();
    for (int i = 0; i < 2; ++i) {
        q.append();
        q.fieldByName("ID").setAsInteger(7); // a segunda fere a chave primária
        q.post();
    }
    EXPECT_THROW(q.applyUpdates(), fb::Error);
    // a primeira linha já foi gravada (na transação); só a que falhou segue pendente
    EXPECT_TRUE(q.updatesPending());
    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.recordCount(), 1);
    fb::Query c(banco, *tr);
    c.setSql("select count(*) from CLIENTE_T where ID = 7");
    c.open();
    EXPECT_EQ(c.field(0).asInteger(), 1);
}

TEST_F(Atualizacoes, CampoSoMudaEmInsercaoOuEdicao)
{
    fb::Query q(banco, *tr);
    q.setSql("select * from CLIENTE_T where 0=1");
    q.open();
    EXPECT_THROW(q.fieldByName("NOME").setAsString("X"), fb::Error);
    EXPECT_THROW(q.edit(), fb::Error);         // não há registro
    EXPECT_THROW(q.applyUpdates(), fb::Error); // sem comandos de atualização
}

TEST_F(Atualizacoes, SemCacheCadaPostGravaNaHora)
{
    fb::Query q(banco, *tr);
    q.setUpdateObject(&update);
    q.setCachedUpdates(false);
    q.setSql("select * from CLIENTE_T where 0=1");
    q.open();
    q.append();
    q.fieldByName("ID").setAsInteger(30);
    q.post();
    tr->commitRetaining();
    EXPECT_EQ(conta("ID = 30"), 1);
    q.remove();
    tr->commitRetaining();
    EXPECT_EQ(conta("ID = 30"), 0);
}
