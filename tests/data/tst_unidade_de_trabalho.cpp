// A unidade de trabalho: o que ela grava fica quando confirma, some quando ela acaba sem
// confirmar, e a confirmação de vez fecha a transação e começa outra.
#include "BancoTeste.h"
#include "Error.h"
#include "Query.h"
#include "UnidadeDeTrabalho.h"
#include "UpdateSql.h"

using teste::ComBanco;

namespace
{

class Unidade : public ComBanco
{
protected:
    void SetUp() override
    {
        ComBanco::SetUp();
        banco.executeImmediate(
            *tr, "create table T (ID integer not null primary key, NOME varchar(20))");
        tr->commit();
        atualizacao = fb::UpdateSql::forTable("T", "ID", {"ID", "NOME"});
    }
    int contaPorOutraTransacao()
    {
        fb::Transaction outra(banco);
        fb::Query q(banco, outra);
        q.setSql("select count(*) from T");
        q.open();
        return q.field(0).asInteger();
    }
    int numeroDaTransacao()
    {
        fb::Query q(banco, *tr);
        q.setSql("select current_transaction from rdb$database");
        q.open();
        return q.field(0).asInteger();
    }
    void novaLinha(fb::Query& q, int id)
    {
        q.append();
        q.fieldByName("ID").setAsInteger(id);
        q.fieldByName("NOME").setAsString("ITEM");
    }
    fb::UpdateSql atualizacao;
};

} // namespace

TEST_F(Unidade, ConfirmadaFicaSemConfirmarSomeMesmoDepoisDeOutroCommit)
{
    fb::Query q(banco, *tr);
    q.setUpdateObject(&atualizacao);
    q.setSql("select * from T where 0=1");
    q.open();
    novaLinha(q, 1);
    GravaEConfirma(q);
    EXPECT_EQ(contaPorOutraTransacao(), 1);

    try {
        UnidadeDeTrabalho unidade(*tr);
        novaLinha(q, 2);
        novaLinha(q, 1); // a chave repetida falha no meio da gravação
        unidade.grava(q);
        FAIL() << "a chave repetida deveria falhar";
    } catch (const fb::Error&) {
    }
    q.cancelUpdates();
    tr->commitRetaining(); // quem vier depois confirma: a linha 2 não pode ir junto
    EXPECT_EQ(contaPorOutraTransacao(), 1);
}

TEST_F(Unidade, ConfirmacaoDeVezComecaOutraTransacao)
{
    const int antes = numeroDaTransacao();
    UnidadeDeTrabalho(*tr).confirma();
    const int retida = numeroDaTransacao();
    UnidadeDeTrabalho(*tr).confirmaDeVez();
    const int depois = numeroDaTransacao();
    EXPECT_TRUE(tr->active());
    EXPECT_EQ(retida, antes); // commit retaining segue na mesma transação
    EXPECT_GT(depois, retida);
}
