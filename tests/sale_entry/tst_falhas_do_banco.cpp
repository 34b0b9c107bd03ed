// O banco que cai ou fica preso no meio da venda: a conexão derrubada do lado do servidor (como
// num reinício dele) durante o registro dos itens e o fechamento, e um registro preso por outro
// caixa. O operador vê a tela de falha do banco, "Repetir" refaz o passo e nada sai em dobro,
// nem no banco nem no papel; "Sair do Sistema" deixa a venda como estava.
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "FalhasDoBanco.h"
#include "FechamentoSimples.h"
#include "OperacaoDaVenda.h"
#include "PassosDaVenda.h"
#include "RegistroDeItem.h"
#include "UnidadeDeTrabalho.h"

#include <memory>

using teste::CaixaTeste;
using Resposta = JanelasDaImpressora::Resposta;

namespace
{

class FalhasDoBancoNaVenda : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        registro = std::make_unique<RegistroDeItem>(servicos(), tela);
        p.mensagens.limpa();
    }
    bool digita(const QString& codigo) { return teste::Registra(*registro, codigo); }
    bool fecha(Currency total) { return fecha(teste::FechamentoSimples(servicos(), total)); }
    bool fecha(const DadosDoFechamento& d) { return teste::Fecha(servicos(), tela, d); }
    // Outra conexão (a do administrador do servidor) derruba a do caixa.
    void derrubaConexaoDoCaixa()
    {
        fb::Database administrador;
        administrador.connect(p.banco.caminho(), teste::Usuario, teste::Senha);
        fb::Transaction t(administrador);
        fb::Query q(administrador, t);
        q.setSql("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        q.execSQL();
        t.commit();
    }
    // A conexão cai uma vez, quando o próximo item acaba de ser mostrado na entrada (antes de ir
    // ao banco); `derrubada` diz se caiu.
    void derrubaAoMostrarOItem()
    {
        derrubada = false;
        tela.aoMostrarItem = [this] {
            if (!derrubada) {
                derrubada = true;
                derrubaConexaoDoCaixa();
            }
        };
    }
    int contaItens(int id, int produto)
    {
        return valor(QStringLiteral(
                         "select count(*) from mov_nf_comercio_item where id_nf_comercio = %1 "
                         "and id_produto = %2")
                         .arg(id)
                         .arg(produto))
            .toInt();
    }
    QString daOperacao(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }

    std::unique_ptr<RegistroDeItem> registro;
    bool derrubada = false;
};

} // namespace

TEST_F(FalhasDoBancoNaVenda, ConexaoDerrubadaAntesDoItemVoltaComRepetirEOItemEntraUmaVez)
{
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(1)));
    const int id = caixa().venda.idNFComercio;
    derrubaConexaoDoCaixa();
    p.janelasGravadas.responde(Resposta::Repetir);
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(6)));
    EXPECT_EQ(p.janelasGravadas.falhasDoBanco, QStringList{FalhasDoBanco::MensagemConexaoPerdida});
    EXPECT_TRUE(caixa().conexao.IBD_Teste.alive());
    EXPECT_EQ(caixa().venda.idNFComercio, id);
    EXPECT_EQ(contaItens(id, 1), 1);
    EXPECT_EQ(contaItens(id, 6), 1);
    EXPECT_EQ(caixa().venda.itematual, 2);
    EXPECT_EQ(caixa().venda.total, Currency::fromDouble(18.90 + 4.99));
}

// A gravação do item tem a sua própria tela ("Repetir" / "Cancelar Item"): a conexão que cai
// entre dois componentes de um kit passa por ela, o desfazer não a atropela e "Repetir" grava o
// componente que faltou, uma vez.
TEST_F(FalhasDoBancoNaVenda, ConexaoDerrubadaNaGravacaoDoKitRepeteOKitInteiro)
{
    executa("update tab_parametro set st_converter_produto_composto = 'S'");
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(1)));
    const int id = caixa().venda.idNFComercio;
    // o kit é gravado numa unidade só: a conexão cai quando ele começa a ser gravado (o kit
    // acaba de ser mostrado na entrada), e "Repetir" grava os três componentes uma vez
    derrubaAoMostrarOItem();
    p.janelasGravadas.responde(Resposta::Repetir);
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(30))); // kit: café, pão, leite
    EXPECT_TRUE(derrubada);
    EXPECT_EQ(p.janelasGravadas.errosDoBanco, QStringList{"&Cancelar Item"});
    EXPECT_TRUE(p.janelasGravadas.falhasDoBanco.isEmpty());
    EXPECT_EQ(contaItens(id, 1), 2); // o do primeiro item e o do kit
    EXPECT_EQ(contaItens(id, 25), 1);
    EXPECT_EQ(contaItens(id, 6), 1);
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_nf_comercio_item where id_nf_comercio = %1")
                  .arg(id)),
        "4");
    EXPECT_EQ(caixa().venda.itematual, 4);
}

// O primeiro item leva a operação, o evento da abertura e o item num comando: com a conexão
// caindo nele, "Repetir" abre a venda uma vez. A chave reservada não é usada de novo, porque a
// operação pode ter sido confirmada sem a resposta chegar.
TEST_F(FalhasDoBancoNaVenda, ConexaoDerrubadaNoPrimeiroItemAbreAVendaUmaVezComOutraChave)
{
    registro->PreparaProximaOperacao();
    const int reservada = caixa().venda.chaveReservada;
    ASSERT_NE(reservada, 0);
    const int operacoes = valor("select count(*) from mov_nf_comercio").toInt();
    derrubaAoMostrarOItem();
    p.janelasGravadas.responde(Resposta::Repetir);
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(1)));
    EXPECT_TRUE(derrubada);
    EXPECT_EQ(p.janelasGravadas.errosDoBanco, QStringList{"&Cancelar Cupom"});
    const int id = caixa().venda.idNFComercio;
    EXPECT_NE(id, reservada);
    EXPECT_EQ(caixa().venda.chaveReservada, 0);
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio").toInt(), operacoes + 1);
    EXPECT_EQ(contaItens(id, 1), 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = "
                                   "%1 and id_log_evento = 1")
                        .arg(id)),
              "1");
    EXPECT_EQ(caixa().venda.itematual, 1);
}

// Um evento que o banco recusou não fica na memória para ir junto com o próximo: a abertura da
// venda seguinte leva só o seu.
TEST_F(FalhasDoBancoNaVenda, EventoRecusadoNaoAtrapalhaAAberturaDaVendaSeguinte)
{
    executa("create exception RECUSA 'evento recusado'");
    executa("create trigger log_recusa for mov_log_controle before insert as begin if "
            "(new.id_log_evento = 2) then exception RECUSA; end");
    {
        UnidadeDeTrabalho unidade(caixa().dm.transacao());
        EXPECT_THROW(IncluiLog(servicos(), 2, 777), std::exception);
    }
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(1))) << p.mensagens.textos().join('|').toStdString();
    const int id = caixa().venda.idNFComercio;
    EXPECT_TRUE(p.janelasGravadas.errosDoBanco.isEmpty());
    EXPECT_EQ(contaItens(id, 1), 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = "
                                   "%1")
                        .arg(id)),
              "1");
}

TEST_F(FalhasDoBancoNaVenda, ConexaoDerrubadaDepoisDoCupomFechadoConcluiAVendaSemImprimirDeNovo)
{
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(1)));
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(3)));
    const int id = caixa().venda.idNFComercio;
    tela.aoEscreverBobina = [&](const QString& linha) {
        if (linha.startsWith(QStringLiteral("Total Liquido")))
            derrubaConexaoDoCaixa(); // os totais vão à bobina antes de o cupom fechar
    };
    p.janelasGravadas.responde(Resposta::Repetir);
    EXPECT_TRUE(fecha(Currency::fromDouble(18.90 + 27.90)));
    EXPECT_EQ(p.janelasGravadas.falhasDoBanco, QStringList{FalhasDoBanco::MensagemConexaoPerdida});
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "3");
    EXPECT_EQ(daOperacao(id, "nr_nota_fiscal").toInt(),
              caixa().venda.cNumeroCupom.trimmed().toInt());
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = %1 "
                             "and id_log_evento in (3, 4)")
                  .arg(id)),
        "2");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "1");
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_EQ(bobina.count("CAFE TRADICIONAL"), 1) << bobina.toStdString();
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
}

// Outro caixa parado no meio de uma gravação da mesma linha: a espera termina no prazo do INI
// local, o operador lê o aviso em português e "Repetir", com o registro já solto, fecha a venda
// com um cupom só.
TEST_F(FalhasDoBancoNaVenda, RegistroPresoPorOutroCaixaAvisaERepetirFecha)
{
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(1)));
    const int id = caixa().venda.idNFComercio;
    caixa().conexao.IBD_Teste.setLockTimeout(1);
    caixa().conexao.IBTransaction1.commit(); // a próxima transação já nasce com o prazo

    fb::Database outroCaixa;
    outroCaixa.connect(p.banco.caminho(), teste::Usuario, teste::Senha);
    fb::Transaction dele(outroCaixa);
    fb::Query prende(outroCaixa, dele);
    prende.setSql(QStringLiteral("update mov_nf_comercio set ds_placa_veiculo = 'OUTRO' where "
                                 "id_nf_comercio = %1")
                      .arg(id));
    prende.execSQL();
    p.janelasGravadas.antesDeResponder = [&] { dele.rollback(); };
    p.janelasGravadas.responde(Resposta::Repetir);

    EXPECT_TRUE(fecha(Currency::fromDouble(18.90)));
    EXPECT_EQ(p.janelasGravadas.falhasDoBanco, QStringList{FalhasDoBanco::MensagemRegistroPreso});
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "3");
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_EQ(bobina.count("CAFE TRADICIONAL"), 1) << bobina.toStdString();
}

TEST_F(FalhasDoBancoNaVenda, SairDoSistemaNaFalhaDoBancoDeixaAVendaComoEstava)
{
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(1)));
    const int id = caixa().venda.idNFComercio;
    const QString papelAntes = p.bobinaDaImpressora();
    const DadosDoFechamento dados =
        teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90));
    derrubaConexaoDoCaixa();
    p.janelasGravadas.responde(Resposta::SairDoSistema);
    EXPECT_FALSE(fecha(dados));
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_EQ(p.bobinaDaImpressora(), papelAntes); // nada impresso
    caixa().conexao.IBD_Teste.reconnect();
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "1");
    EXPECT_EQ(contaItens(id, 1), 1);
}
