// O teclado do caixa como o leitor de código de barras e o operador o usam, no executável de
// verdade num X sem gerenciador de janelas: nenhuma leitura se perde nem se mistura com a
// anterior, a caixa da quantidade recusa um código lido nela, e Esc sai da confirmação sem
// registrar nada. Conferido no banco, depois de o programa terminar (SIGTERM guarda a venda).
#include "DadosDemo.h"
#include "JornadaNoX.h"

#include <csignal>

using namespace teste;

namespace
{

class TeclasNoPrograma : public JornadaNoX
{
protected:
    // O código e Enter na velocidade de um leitor, sem focar nada: as teclas vão para onde o
    // programa pôs o foco.
    void le(const QString& codigo)
    {
        x.digita(codigo);
        x.tecla("Return");
    }
    // F11 na tela de venda abre "Fechar Operação" só com itens vendidos, e depois de todas as
    // teclas que vieram antes dele: vazio quando ela não abriu.
    QString abreFechamento()
    {
        x.tecla("F11");
        return x.esperaJanela("^Fechar Operação$");
    }
    // O fim pelo sistema, com a venda aberta guardada; o banco fica livre para as conferências.
    void termina(ExecucaoDoPrograma& programa)
    {
        programa.mandaSinal(SIGTERM);
        ASSERT_TRUE(programa.terminou(20000)) << log().right(3000).toStdString();
    }
    int ultimaOperacao()
    {
        return valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    }
    // "código/quantidade" de cada item da operação, na ordem dos itens.
    QString itensDa(int operacao)
    {
        return valor(QStringLiteral("select list(p.cd_produto || '/' || cast(i.qt_produto as "
                                    "integer), ' ') from (select * from mov_nf_comercio_item "
                                    "where id_nf_comercio = %1 order by no_item) i join "
                                    "cad_produto p on p.id_produto = i.id_produto")
                         .arg(operacao));
    }
    QString entra(ExecucaoDoPrograma& programa)
    {
        return programa.entra("admin", "admin", ExecucaoDoPrograma::Foco::SemFocar);
    }
};

QString Codigos(const QList<int>& produtos, const QString& sufixo = QStringLiteral("/1"))
{
    QStringList l;
    for (int p : produtos)
        l << CodigoDeBarrasDemo(p) + sufixo;
    return l.join(u' ');
}

} // namespace

TEST_F(TeclasNoPrograma, CodigoRecusadoSaiSelecionadoEALeituraSeguinteOSubstitui)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = entra(programa);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    le(QStringLiteral("1789123"));
    ASSERT_TRUE(confirma("^Aviso do Sistema$")) << x.janelas().toStdString();
    le(CodigoDeBarrasDemo(1));
    const QString fechamento = abreFechamento();
    ASSERT_FALSE(fechamento.isEmpty()) << log().right(3000).toStdString();
    termina(programa);
    EXPECT_EQ(itensDa(ultimaOperacao()), Codigos({1}));
    EXPECT_EQ(log().count(QString::fromUtf8("Código do produto não encontrado.")), 1)
        << log().toStdString();
}

TEST_F(TeclasNoPrograma, LeituraNaCaixaDaQuantidadeERecusadaEElaFicaAberta)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = entra(programa);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    x.tecla("F4");
    const QString quantidade = x.esperaJanela("^Alterar Quantidade$");
    ASSERT_FALSE(quantidade.isEmpty()) << x.janelas().toStdString();
    le(CodigoDeBarrasDemo(3)); // o leitor dispara com a caixa da quantidade aberta
    ASSERT_TRUE(confirma("^Aviso do Sistema$")) << x.janelas().toStdString();
    EXPECT_FALSE(x.esperaSumir(quantidade, 1000)) << "a caixa da quantidade fechou";
    // o código recusado fica selecionado: 2 o substitui
    x.foca(quantidade);
    le(QStringLiteral("2"));
    ASSERT_TRUE(x.esperaSumir(quantidade, 10000)) << x.janelas().toStdString();
    le(CodigoDeBarrasDemo(3));
    ASSERT_FALSE(abreFechamento().isEmpty()) << log().right(3000).toStdString();
    termina(programa);
    EXPECT_EQ(itensDa(ultimaOperacao()), Codigos({3}, QStringLiteral("/2")));
    EXPECT_TRUE(log().contains(QString::fromUtf8("código de barras, não uma quantidade")))
        << log().toStdString();
}

TEST_F(TeclasNoPrograma, EscNaConfirmacaoDaOperacaoSaiSemRegistrar)
{
    const int antes = ultimaOperacao();
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = entra(programa);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    x.tecla("F3");
    ASSERT_FALSE(x.esperaJanela("^Pesquisa de Produtos$").isEmpty()) << x.janelas().toStdString();
    x.digita("leite");
    x.tecla("Return");
    x.tecla("Return");
    const QString confirmacao = x.esperaJanela("^Confirmação da Operação$");
    ASSERT_FALSE(confirmacao.isEmpty()) << x.janelas().toStdString() << log().toStdString();
    x.tecla("Escape");
    EXPECT_TRUE(x.esperaSumir(confirmacao, 10000))
        << x.janelas().toStdString() << log().toStdString();
    // a tela de venda volta ao teclado, sem item: F11 avisa que nada foi vendido
    x.tecla("F11");
    ASSERT_TRUE(confirma("^Aviso do Sistema$")) << x.janelas().toStdString();
    EXPECT_TRUE(log().contains("Nenhum item vendido.")) << log().toStdString();
    // e ela segue vendendo
    le(CodigoDeBarrasDemo(6));
    ASSERT_FALSE(abreFechamento().isEmpty()) << log().right(3000).toStdString();
    termina(programa);
    const int operacao = ultimaOperacao();
    EXPECT_NE(operacao, antes);
    EXPECT_EQ(itensDa(operacao), Codigos({6}));
}

// Cinco leituras logo depois do F11 que fecha a venda, três vendas seguidas: todas chegam à
// tela de venda, na ordem, cada uma como um item da venda seguinte.
TEST_F(TeclasNoPrograma, FechamentoSeguidoDeCincoLeiturasNaoPerdeNenhuma)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = entra(programa);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    const QList<int> produtos{1, 3, 4, 5, 6};
    le(CodigoDeBarrasDemo(9));
    QList<int> operacoes;
    for (int venda = 0; venda < 3; ++venda) {
        SCOPED_TRACE(venda);
        const QString fechamento = abreFechamento();
        ASSERT_FALSE(fechamento.isEmpty()) << x.janelas().toStdString() << "\n"
                                           << log().right(3000).toStdString();
        x.foca(fechamento);
        x.tecla("F11");
        for (int produto : produtos)
            le(CodigoDeBarrasDemo(produto));
        ASSERT_TRUE(x.esperaSumir(fechamento, 30000)) << x.janelas().toStdString();
    }
    ASSERT_FALSE(abreFechamento().isEmpty()) << x.janelas().toStdString() << "\n"
                                             << log().right(3000).toStdString();
    termina(programa);
    const int ultima = ultimaOperacao();
    for (int operacao = ultima - 2; operacao <= ultima; ++operacao)
        EXPECT_EQ(itensDa(operacao), Codigos(produtos)) << operacao;
    EXPECT_FALSE(log().contains(QString::fromUtf8("Código do produto não encontrado.")))
        << log().toStdString();
}

// Sem venda na tela, o caixa reserva a chave da próxima operação e começa a transação enquanto
// espera o cliente: no programa de verdade, da entrada ao fim, nada disso falha em silêncio, as
// vendas levam chaves seguidas (nenhuma reservada se perde entre elas) e cada uma tem um só
// evento de abertura.
TEST_F(TeclasNoPrograma, EsperaPeloClientePreparaAVendaSemFalhaESemPerderChave)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = entra(programa);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    QThread::msleep(500); // o caixa esperando o primeiro cliente
    le(CodigoDeBarrasDemo(9));
    const QString fechamento = abreFechamento();
    ASSERT_FALSE(fechamento.isEmpty()) << x.janelas().toStdString() << "\n"
                                       << log().right(3000).toStdString();
    x.foca(fechamento);
    x.tecla("F11");
    ASSERT_TRUE(x.esperaSumir(fechamento, 30000)) << x.janelas().toStdString();
    QThread::msleep(500); // e o seguinte
    le(CodigoDeBarrasDemo(1));
    ASSERT_FALSE(abreFechamento().isEmpty()) << x.janelas().toStdString() << "\n"
                                             << log().right(3000).toStdString();
    termina(programa);

    const int ultima = ultimaOperacao();
    EXPECT_EQ(itensDa(ultima - 1), Codigos({9}));
    EXPECT_EQ(itensDa(ultima), Codigos({1}));
    EXPECT_EQ(valor("select gen_id(GEN_MOV_NF_COMERCIO_ID, 0) from rdb$database").toInt(), ultima);
    for (int operacao : {ultima - 1, ultima})
        EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where "
                                       "id_log_registro = %1 and id_log_evento = 1")
                            .arg(operacao)),
                  "1")
            << operacao;
    EXPECT_FALSE(log().contains(QStringLiteral("falha engolida"))) << log().toStdString();
}
