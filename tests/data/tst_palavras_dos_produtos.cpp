// Os objetos da pesquisa de produtos, que só o passo do administrador cria: o banco e o caixa
// dividem os nomes do mesmo jeito, o gatilho acompanha cada produto gravado por qualquer usuário, a
// criação continua de onde uma criação interrompida parou, e a remoção devolve o banco como era.
#include "BancoTeste.h"
#include "Error.h"
#include "PalavrasDosProdutos.h"
#include "Query.h"

using teste::ComBanco;

namespace
{

class Palavras : public ComBanco
{
protected:
    void SetUp() override
    {
        ComBanco::SetUp();
        CriaObjetosDePesquisa(banco, *tr);
        tr->commit();
    }
    QStringList lista(const QString& sql)
    {
        fb::Query q(banco, *tr);
        q.setSql(sql);
        q.open();
        QStringList linhas;
        for (; !q.eof(); q.next())
            linhas << q.field(0).asString();
        return linhas;
    }
    QStringList palavrasNoBanco(int produto)
    {
        return lista(QStringLiteral("select palavra from cad_produto_palavra where id_produto = %1 "
                                    "order by palavra")
                         .arg(produto));
    }
    int conta(const QString& sql) { return lista(sql).value(0).toInt(); }
    void executa(const QString& sql)
    {
        banco.executeImmediate(*tr, sql);
        tr->commit();
    }
    void novoProduto(int id, const QString& nome)
    {
        fb::Query q(banco, *tr);
        q.setSql("insert into cad_produto (id_produto, cd_produto, nm_produto) values (:id, :cd, "
                 ":nome)");
        q.paramByName("id").setAsInteger(id);
        q.paramByName("cd").setAsString(QString::number(id));
        q.paramByName("nome").setAsString(nome);
        q.execSQL();
        tr->commit();
    }
    // o conjunto completo, do zero, para comparar com o que a criação deixou
    int palavrasEsperadas()
    {
        return conta("select count(*) from (select distinct cp.id_produto, p.palavra "
                     "from cad_produto cp cross join palavras_do_nome(cp.nm_produto) p)");
    }
};

} // namespace

TEST_F(Palavras, BancoECaixaDividemOsNomesIgual)
{
    const std::pair<QString, QStringList> casos[] = {
        {"KIT CAFÉ-DA manhã (500g) 1/2", {"KIT", "CAFÉ", "DA", "manhã", "500g", "1", "2"}},
        {"COCA-COLA 2L", {"COCA", "COLA", "2L"}},
        {"  AÇÚCAR  ", {"AÇÚCAR"}},
        {"Nº 5 + ÓLEO.", {"N", "5", "ÓLEO"}},
        {"---", {}},
        {"", {}},
    };
    for (const auto& [nome, esperadas] : casos) {
        EXPECT_EQ(PalavrasDoTexto(nome), esperadas) << nome.toStdString();
        fb::Query q(banco, *tr);
        q.setSql("select palavra from palavras_do_nome(:nome)");
        q.paramByName("nome").setAsString(nome);
        q.open();
        QStringList doBanco;
        for (; !q.eof(); q.next())
            doBanco << q.field(0).asString();
        EXPECT_EQ(doBanco, esperadas) << nome.toStdString();
    }
}

TEST(PalavraDaPesquisa, AMaisLongaDepoisDaPrimeiraOuAUnica)
{
    const std::pair<QString, QString> casos[] = {
        {"premium", "premium"},
        {"  prem ", "prem"},
        {"Agua 12", "12"},            // a primeira pode estar no meio de uma palavra
        {"afe pilao extra", "pilao"}, // empate: a primeira das mais longas
        {"coca-cola 2l", "cola"},
        {"%_'", ""},
    };
    for (const auto& [texto, palavra] : casos)
        EXPECT_EQ(PalavraDaPesquisa(texto), palavra) << texto.toStdString();
}

// Cada palavra uma vez por produto, sem distinguir maiúsculas nem acentos; o nome novo troca as
// palavras; o preço não mexe nelas; o produto apagado as leva.
TEST_F(Palavras, GatilhoAcompanhaInclusaoRenomeacaoEExclusao)
{
    novoProduto(700001, "Café CAFE café Moído");
    EXPECT_EQ(palavrasNoBanco(700001).size(), 2);
    EXPECT_EQ(conta("select count(*) from cad_produto_palavra where id_produto = 700001 "
                    "and palavra = 'cafe' and nm_produto = 'CAFÉ CAFE CAFÉ MOÍDO'"),
              1);
    executa("update cad_produto set vl_venda = 9.90 where id_produto = 700001");
    EXPECT_EQ(palavrasNoBanco(700001).size(), 2);
    executa("update cad_produto set nm_produto = 'CAFÉ EXPRESSO' where id_produto = 700001");
    EXPECT_EQ(palavrasNoBanco(700001), (QStringList{"CAFÉ", "EXPRESSO"}));
    executa("update cad_produto set nm_produto = 'CHÁ MATE 250G' where id_produto = 700001");
    EXPECT_EQ(palavrasNoBanco(700001), (QStringList{"250G", "CHÁ", "MATE"}));
    EXPECT_EQ(conta("select count(*) from cad_produto_palavra where nm_produto <> 'CHÁ MATE 250G' "
                    "and id_produto = 700001"),
              0);
    executa("delete from cad_produto where id_produto = 700001");
    EXPECT_TRUE(palavrasNoBanco(700001).isEmpty());
}

// A retaguarda grava com o usuário dela, que não tem direito na tabela das palavras: o gatilho
// grava por ela, e o produto não é recusado.
TEST_F(Palavras, UsuarioSemDireitoNaTabelaGravaProdutoComPalavras)
{
    executa("grant select, insert, update on cad_produto to RETAGUARDA");
    fb::Database retaguarda;
    retaguarda.connect(copia->caminho(), "RETAGUARDA", "qualquer");
    fb::Transaction trRetaguarda(retaguarda);
    retaguarda.executeImmediate(trRetaguarda,
                                "insert into cad_produto (id_produto, cd_produto, "
                                "nm_produto) values (700002, 'R2', 'VELA AROMÁTICA')");
    trRetaguarda.commit();
    EXPECT_EQ(palavrasNoBanco(700002), (QStringList{"AROMÁTICA", "VELA"}));
    fb::Query q(retaguarda, trRetaguarda); // e qualquer usuário pesquisa
    q.setSql("select count(*) from cad_produto_palavra where palavra starting with 'aromat'");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

// Uma criação que parou depois de preencher parte da tabela, sem o índice ordenado: a próxima
// completa os que faltam sem repetir os que já estão, e só então a tabela conta como pronta.
TEST_F(Palavras, CriacaoInterrompidaContinuaDeOndeParou)
{
    const int esperadas = palavrasEsperadas();
    ASSERT_GT(esperadas, 100);
    ASSERT_TRUE(TemPalavrasDosProdutos(banco, *tr));
    executa("drop index IX_CAD_PRODUTO_PALAVRA");
    executa("delete from cad_produto_palavra where id_produto > 20");
    EXPECT_FALSE(TemPalavrasDosProdutos(banco, *tr));
    CriaPalavrasDosProdutos(banco, *tr);
    EXPECT_TRUE(TemPalavrasDosProdutos(banco, *tr));
    EXPECT_EQ(conta("select count(*) from cad_produto_palavra"), esperadas);
}

// O banco da retaguarda como ela o cria não tem nada disso; o passo do administrador cria tudo,
// preenche e mantém dali em diante; a remoção o devolve como era, e o produto gravado depois dela
// não passa por gatilho nosso.
TEST_F(Palavras, PassoDoAdministradorCriaERemoveTudo)
{
    const auto objetos = [&] {
        return lista("select trim(rdb$trigger_name) from rdb$triggers where rdb$system_flag = 0 "
                     "union all select trim(rdb$index_name) from rdb$indices where "
                     "rdb$system_flag = 0 union all select trim(rdb$relation_name) from "
                     "rdb$relations where rdb$system_flag = 0 union all select "
                     "trim(rdb$procedure_name) from rdb$procedures where rdb$system_flag = 0");
    };
    const QStringList criados = objetos();
    RemoveObjetosDePesquisa(banco, *tr);
    const QStringList semObjetos = objetos();
    for (const char* nome :
         {"CAD_PRODUTO_PALAVRAS", "CAD_PRODUTO_PALAVRA", "PALAVRAS_DO_NOME",
          "IX_CAD_PRODUTO_NM_PTBR", "IX_CAD_PRODUTO_PALAVRA", "UQ_CAD_PRODUTO_PALAVRA"}) {
        EXPECT_TRUE(criados.contains(nome)) << nome;
        EXPECT_FALSE(semObjetos.contains(nome)) << nome;
    }
    EXPECT_EQ(criados.size() - semObjetos.size(), 6);
    novoProduto(700004, "PANO DE CHÃO");
    RemoveObjetosDePesquisa(banco, *tr); // de novo, sem nada para tirar
    EXPECT_FALSE(TemPalavrasDosProdutos(banco, *tr));
    CriaObjetosDePesquisa(banco, *tr);
    EXPECT_EQ(objetos().size(), criados.size());
    const int esperadas = palavrasEsperadas();
    EXPECT_EQ(palavrasNoBanco(700004), (QStringList{"CHÃO", "DE", "PANO"}));
    EXPECT_TRUE(TemPalavrasDosProdutos(banco, *tr));
    EXPECT_EQ(conta("select count(*) from cad_produto_palavra"), esperadas);
    novoProduto(700003, "PANO DE PRATO");
    EXPECT_EQ(palavrasNoBanco(700003), (QStringList{"DE", "PANO", "PRATO"}));
}

// Quem não pode criar objetos no banco (o usuário do caixa) recebe o erro do banco, e nada muda.
TEST_F(Palavras, UsuarioSemDireitoDeCriarObjetosNaoMudaOBanco)
{
    RemoveObjetosDePesquisa(banco, *tr);
    fb::Database caixa;
    caixa.connect(copia->caminho(), "CAIXA2", "qualquer");
    fb::Transaction trCaixa(caixa);
    EXPECT_THROW(CriaObjetosDePesquisa(caixa, trCaixa), fb::Error);
    EXPECT_EQ(conta("select count(*) from rdb$indices where rdb$index_name = "
                    "'IX_CAD_PRODUTO_NM_PTBR'"),
              0);
    EXPECT_FALSE(TemPalavrasDosProdutos(banco, *tr));
}

// A pesquisa pelo começo do nome, sem distinguir maiúsculas nem acentos, vai pelo índice do nome.
TEST_F(Palavras, ComecoDoNomePeloIndiceDoNome)
{
    auto comando = banco.prepare(*tr, "select id_produto from cad_produto cp where cp.nm_produto "
                                      "collate WIN_PTBR starting with :p");
    EXPECT_TRUE(comando->plan().contains("IX_CAD_PRODUTO_NM_PTBR"))
        << comando->plan().toStdString();
}
