// A palavra-chave da pesquisa de produtos acha o que o comando original acha ("udf_upper(nome) like
// '%TEXTO%'", na ordem de nm_produto_reduzido): todas as linhas, também no meio de uma palavra, e a
// contagem de todas. Conferido na demonstração e com 100 000 produtos, sem e com os objetos de
// pesquisa do administrador. Sem distinguir acentos a pesquisa pode achar mais (o "agua" acha
// "ÁGUA"), nunca menos.
#include "PalavrasDosProdutos.h"
#include "Query.h"
#include "Tdm.h"
#include "TelaPrincipalTeste.h"
#include "Texto.h"
#include "Transaction.h"
#include "UnPesquisaProduto.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

using teste::TelaPrincipalTeste;

namespace
{

struct Linha {
    int id;
    QString reduzido;
};

class PesquisaComoContaining : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
    }
    static QList<Linha> linhas(fb::Query& q)
    {
        QList<Linha> lidas;
        for (q.first(); !q.eof(); q.next())
            lidas.append({q.fieldByName("ID_PRODUTO").asInteger(),
                          q.fieldByName("NM_PRODUTO_REDUZIDO").asString()});
        return lidas;
    }
    // O comando original da palavra-chave, com os dois quadros como a tela os deixa aqui.
    QList<Linha> doComandoOriginal(const QString& texto)
    {
        Tdm& dm = principal->servicos().dm;
        fb::Query q(dm.banco(), dm.transacao());
        q.setSql(" select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, cp.id_origem_merc, "
                 "cpe.qt_estoque_atual, cp.nm_produto from cad_produto cp  inner join "
                 "cad_produto_estoque cpe on (cp.id_produto = cpe.id_produto) where 0=0  and ( "
                 "cp.st_venda is null or cp.st_venda <> 'N') and udf_upper(cp.nm_produto ) like " +
                 AspasSQL(u'%' + texto.toUpper() + u'%') + " order by cp.nm_produto_reduzido ");
        q.open();
        return linhas(q);
    }
    // A tela: o texto, Enter; devolve todas as linhas da pesquisa (a grade traz as outras
    // páginas ao rolar) e a contagem que o operador lê.
    QList<Linha> daTela(TfrmPesquisaProduto& tela, const QString& texto, QString& contagem)
    {
        tela.ckbIncluirInativos->setChecked(false);
        tela.ckbIncluirSemEstoque->setChecked(true);
        tela.mePalavraChave->setText(texto);
        QTest::keyClick(tela.mePalavraChave, Qt::Key_Return);
        contagem = tela.Label10->text();
        fb::Query& q = principal->servicos().dm.IBQ_CAD_PRODUTOS;
        q.fetchMore(-1);
        return linhas(q);
    }
    struct Caso {
        const char* texto;
        bool acento; // sem distinguir acentos a tela pode achar também os nomes da outra grafia
    };
    // Uma palavra só, várias, no meio da palavra, com os curingas do LIKE, com e sem acento.
    static std::vector<Caso> todosOsCasos()
    {
        return {
            {"LAT", false},  {"lat", false},        {"caf", false},    {"L", false},
            {"ATA", true},   {"350", false},        {"O CAF", false},  {"ERVA-DOCE", false},
            {"(SEM", false}, {"A L", false},        {"LATA 3", false}, {"_ATA", false},
            {"%", false},    {"nada assim", false}, {"CAFÉ", true},    {"ÃO", true},
            {"agua", true},  {"A", true},
        };
    }
    // Os que não trazem quase todos os 100 000 (ler e comparar todos, duas vezes, custa segundos
    // por texto sem conferir nada a mais que a demonstração confere).
    static std::vector<Caso> casosDosCemMil()
    {
        return {{"LAT", false},  {"caf", false}, {"350", false},       {"O CAF", false},
                {"(SEM", false}, {"A L", false}, {"LATA 3", false},    {"_ATA", false},
                {"CAFÉ", true},  {"agua", true}, {"nada assim", false}};
    }
    void confereTabela(const std::vector<Caso>& casos)
    {
        auto* tela = new TfrmPesquisaProduto(principal->servicos(), *principal);
        tela->show();
        for (const auto& c : casos) {
            const QString texto = QString::fromUtf8(c.texto);
            SCOPED_TRACE(c.texto);
            const QList<Linha> original = doComandoOriginal(texto);
            QString contagem;
            const QList<Linha> achadas = daTela(*tela, texto, contagem);
            EXPECT_EQ(contagem, QStringLiteral("%1 Produtos").arg(achadas.size()));
            QSet<int> idsOriginal, idsAchados;
            for (const Linha& l : original)
                idsOriginal.insert(l.id);
            for (const Linha& l : achadas)
                idsAchados.insert(l.id);
            QStringList ordem;
            for (const Linha& l : achadas)
                if (idsOriginal.contains(l.id))
                    ordem << l.reduzido;
            QStringList ordemOriginal;
            for (const Linha& l : original)
                ordemOriginal << l.reduzido;
            EXPECT_TRUE(idsOriginal.size() == 0 || idsAchados.contains(idsOriginal));
            // a mesma ordem: os nomes reduzidos na mesma sequência (os empates, o código desempata)
            EXPECT_EQ(ordem, ordemOriginal);
            if (!c.acento)
                EXPECT_EQ(idsAchados, idsOriginal);
        }
        tela->close();
    }
    // 100 000 produtos com nomes de um vocabulário com e sem acento, em que os textos da tabela
    // aparecem no começo, no meio e no fim das palavras, e nomes reduzidos repetidos.
    void cemMilProdutos()
    {
        Tdm& dm = principal->servicos().dm;
        fb::Transaction tr(dm.banco());
        // sem parâmetros: os :i e :nome são as variáveis do bloco
        dm.banco().executeImmediate(tr, R"(execute block as
declare i integer = 1;
declare nome varchar(100);
begin
  while (i <= 100000) do
  begin
    nome = decode(mod(i, 9), 0, 'LATA', 1, 'CAFÉ', 2, 'CAFE', 3, 'ÁGUA', 4, 'AGUA', 5, 'SALADA',
                  6, 'PLATINA', 7, 'MAMÃO', 8, 'PÃO') || ' ' ||
           decode(mod(i / 9, 7), 0, 'GRANDE', 1, 'ERVA-DOCE', 2, 'LATÃO', 3, '(SEM SAL)',
                  4, 'A LATA', 5, 'ACAFÉ', 6, 'MEIO') || ' ' || (i + 300);
    insert into cad_produto (id_produto, cd_produto, nm_produto, nm_produto_reduzido, vl_venda,
                             st_venda)
    values (1000000 + :i, 'M' || :i, :nome, substring(:nome from 1 for 12), 1.5,
            iif(mod(:i, 50) = 0, 'N', null));
    insert into cad_produto_estoque (id_produto, qt_estoque_atual)
    values (1000000 + :i, mod(:i, 3));
    i = i + 1;
  end
end)");
        tr.commit();
    }
};

} // namespace

TEST_F(PesquisaComoContaining, DemonstracaoSemObjetosDePesquisa)
{
    confereTabela(todosOsCasos());
    // o que o acento acrescenta: "agua" acha a ÁGUA MINERAL, que o comando original não acha
    EXPECT_TRUE(doComandoOriginal("agua").isEmpty());
    auto* tela = new TfrmPesquisaProduto(principal->servicos(), *principal);
    tela->show();
    QString contagem;
    const QList<Linha> achadas = daTela(*tela, "agua", contagem);
    EXPECT_FALSE(achadas.isEmpty());
    EXPECT_EQ(contagem, QStringLiteral("%1 Produtos").arg(achadas.size()));
    tela->close();
}

TEST_F(PesquisaComoContaining, CemMilProdutosSemEComObjetosDePesquisa)
{
    const int antes = valor("select count(*) from cad_produto").toInt();
    cemMilProdutos();
    ASSERT_EQ(valor("select count(*) from cad_produto").toInt(), antes + 100000);
    {
        SCOPED_TRACE("sem objetos de pesquisa");
        confereTabela(casosDosCemMil());
    }
    Tdm& dm = principal->servicos().dm;
    fb::Transaction adm(dm.banco());
    CriaObjetosDePesquisa(dm.banco(), adm);
    adm.commit();
    SCOPED_TRACE("com os objetos de pesquisa");
    confereTabela(casosDosCemMil());
}
