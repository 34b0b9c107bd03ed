// A operação corrente: lida pelo id, editada num buffer, gravada ou descartada; uma gravação
// recusada deixa o banco como fonte da verdade.
#include "BancoTeste.h"
#include "ComandosAtualizacao.h"
#include "Error.h"
#include "MomentoTeste.h"
#include "OperacaoCorrente.h"
#include "Query.h"
#include "UnidadeDeTrabalho.h"

using teste::ComBanco;

namespace
{

class Corrente : public ComBanco
{
protected:
    void SetUp() override
    {
        ComBanco::SetUp();
        consulta = std::make_unique<fb::Query>(banco, *tr);
        consulta->setUpdateObject(&atualizacao);
        operacao = std::make_unique<OperacaoCorrente>(*consulta);
    }
    void TearDown() override
    {
        operacao.reset();
        consulta.reset();
        ComBanco::TearDown();
    }
    // Uma operação nova gravada e confirmada, com o total dado.
    void gravaNova(int id, double total)
    {
        operacao->nova(id);
        operacao->campo("ID_EMPRESA").setAsInteger(1);
        operacao->campo("ID_DESTINATARIO_REMETENTE").setAsInteger(2);
        operacao->campo("ID_ST_NF").setAsInteger(1);
        operacao->campo("DT_EMISSAO").setAsDate(teste::Hoje());
        operacao->campo("ID_NAT_OPERACAO").setAsInteger(1);
        operacao->campo("VL_TOTAL_NF").setAsCurrency(Currency::fromDouble(total));
        operacao->gravaEConfirma();
    }
    // O total gravado, lido por outra transação.
    QString totalNoBanco(int id)
    {
        fb::Transaction outra(banco);
        fb::Query q(banco, outra);
        q.setSql(QStringLiteral("select vl_total_nf from mov_nf_comercio where id_nf_comercio = %1")
                     .arg(id));
        q.open();
        return q.isEmpty() ? QStringLiteral("(nenhuma)") : q.field(0).asString();
    }

    const fb::UpdateSql atualizacao = atualizacao::IBU_NF_COMERCIO();
    std::unique_ptr<fb::Query> consulta;
    std::unique_ptr<OperacaoCorrente> operacao;
};

} // namespace

TEST_F(Corrente, NovaGravadaEDepoisEditadaPeloId)
{
    gravaNova(9001, 10);
    EXPECT_EQ(totalNoBanco(9001), "10");
    gravaNova(9002, 20);
    EXPECT_EQ(operacao->id(), 9002);

    // voltar à primeira lê a linha dela, não a que a consulta tinha
    ASSERT_TRUE(operacao->carrega(9001));
    EXPECT_EQ(operacao->campo("VL_TOTAL_NF").asCurrency(), Currency::fromDouble(10));
    operacao->edita();
    operacao->campo("VL_TOTAL_NF").setAsCurrency(Currency::fromDouble(11));
    // a mesma operação mantém a edição em curso
    ASSERT_TRUE(operacao->carrega(9001));
    EXPECT_TRUE(operacao->emEdicao());
    EXPECT_EQ(operacao->campo("VL_TOTAL_NF").asCurrency(), Currency::fromDouble(11));
    operacao->gravaEConfirma();
    EXPECT_FALSE(operacao->emEdicao());
    EXPECT_EQ(totalNoBanco(9001), "11");
    EXPECT_EQ(totalNoBanco(9002), "20");
}

TEST_F(Corrente, TrocarDeOperacaoDescartaAEdicaoNaoGravada)
{
    gravaNova(9001, 10);
    gravaNova(9002, 20);
    operacao->edita();
    operacao->campo("VL_TOTAL_NF").setAsCurrency(Currency::fromDouble(99));
    ASSERT_TRUE(operacao->carrega(9001));
    ASSERT_TRUE(operacao->carrega(9002));
    EXPECT_EQ(operacao->campo("VL_TOTAL_NF").asCurrency(), Currency::fromDouble(20));
    EXPECT_EQ(totalNoBanco(9002), "20");
}

TEST_F(Corrente, SemOperacaoNaoLeNemEdita)
{
    EXPECT_FALSE(operacao->carrega(0));
    EXPECT_FALSE(operacao->carrega(123456)); // o banco não tem
    EXPECT_FALSE(operacao->carregada());
    EXPECT_THROW(operacao->campo("VL_TOTAL_NF"), fb::Error);
    EXPECT_THROW(operacao->edita(), fb::Error);
    gravaNova(9001, 10);
    // fora da edição, escrever é erro: nada muda sem edita()
    EXPECT_THROW(operacao->campo("VL_TOTAL_NF").setAsCurrency(Currency::fromDouble(1)), fb::Error);
    // o id 0 não tira a operação corrente
    EXPECT_FALSE(operacao->carrega(0));
    EXPECT_EQ(operacao->id(), 9001);
}

TEST_F(Corrente, GravacaoRecusadaEsqueceOQueOBancoNaoTem)
{
    gravaNova(9001, 10);
    banco.executeImmediate(*tr, "create exception RECUSA 'recusado'");
    banco.executeImmediate(*tr, "create trigger nf_recusa for mov_nf_comercio before update as "
                                "begin if (new.vl_total_nf > 50) then exception RECUSA; end");
    tr->commitRetaining();
    operacao->edita();
    operacao->campo("VL_TOTAL_NF").setAsCurrency(Currency::fromDouble(60));
    EXPECT_THROW(operacao->gravaEConfirma(), fb::Error);
    EXPECT_FALSE(operacao->carregada());
    ASSERT_TRUE(operacao->carrega(9001));
    EXPECT_EQ(operacao->campo("VL_TOTAL_NF").asCurrency(), Currency::fromDouble(10));
}
