// As telas do modelo 65 contra o autorizador de teste: a marca "CONTINGÊNCIA" na tela de venda
// de verdade enquanto a fila tem notas, e as entradas da NFC-e no "Outras Funções" pelas teclas.
#include "MarcaDaContingencia.h"
#include "NFCeAutorizadaTeste.h"
#include "Principal.h"
#include "UnOutrasFuncoes.h"

#include <QLabel>
#include <QTest>

using teste::NFCeAutorizada;

namespace
{

const QString Justificativa = QStringLiteral("Cliente desistiu da compra no caixa");

class TelasDaNFCe : public NFCeAutorizada
{
protected:
    // Uma volta da fila ligada como o programa a liga, com a marca na tela.
    void voltaComAMarca(MarcaDaContingencia& marca)
    {
        bool terminou = false;
        caixa().ligaFila([&](const VoltaDaFila& v) {
            marca.mostra(v);
            terminou = true;
        });
        const QDeadlineTimer prazo(60000);
        while (!terminou && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        caixa().desligaFila();
        ASSERT_TRUE(terminou);
    }
    QString ultimaMensagem(const QString& titulo)
    {
        for (auto r = p.mensagens.registros().rbegin(); r != p.mensagens.registros().rend(); ++r)
            if (r->titulo == titulo)
                return r->texto;
        return QString();
    }
};

} // namespace

TEST_F(TelasDaNFCe, marcaDeContingenciaNaTelaDeVendaEnquantoAFilaEspera)
{
    autorizador->defineModo(QStringLiteral("fora"));
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    TfrmPrincipal principal(servicos());
    MarcaDaContingencia marca(&principal);
    auto* rotulo = principal.findChild<QLabel*>(QStringLiteral("lbContingencia"));
    ASSERT_NE(rotulo, nullptr);
    EXPECT_TRUE(rotulo->isHidden());

    voltaComAMarca(marca);
    EXPECT_FALSE(rotulo->isHidden());
    EXPECT_EQ(rotulo->text(), QString::fromUtf8("CONTINGÊNCIA"));
    EXPECT_TRUE(rotulo->toolTip().startsWith(QStringLiteral("1 NFC-e")))
        << rotulo->toolTip().toStdString();
    // no canto de cima à direita, dentro da tela
    principal.resize(1024, 700);
    EXPECT_EQ(rotulo->geometry().right(), 1024 - 4 - 1);

    autorizador->defineModo(QStringLiteral("autoriza"));
    voltaComAMarca(marca);
    EXPECT_TRUE(rotulo->isHidden());
    EXPECT_EQ(daOperacao("st_nfe"), "A");
}

TEST_F(TelasDaNFCe, outrasFuncoesDoModelo65PelasTeclas)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    {
        caixa().configuracoes.iModeloImpressora = 88;
        TfrmOutrasFuncoes menu(servicos());
        EXPECT_EQ(menu.findChild<QLabel*>(QStringLiteral("lbNFCeCancela")), nullptr);
        caixa().configuracoes.iModeloImpressora = 65;
    }
    TfrmOutrasFuncoes menu(servicos());
    for (const char* nome : {"lbNFCeCancela", "lbNFCeSituacao", "lbNFCeInutiliza"})
        EXPECT_NE(menu.findChild<QLabel*>(QLatin1String(nome)), nullptr) << nome;

    p.mensagens.limpa();
    QTest::keyClick(&menu, Qt::Key_4);
    const QString situacao = ultimaMensagem(QString::fromUtf8("Situação do serviço"));
    EXPECT_TRUE(situacao.contains(QString::fromUtf8("em operação"))) << situacao.toStdString();
    EXPECT_TRUE(situacao.contains(QString::fromUtf8("fila da contingência: 0")))
        << situacao.toStdString();

    // Esc no motivo, e Esc na justificativa: nada é pedido à SEFAZ
    p.mensagens.respondeEscolha(std::nullopt);
    QTest::keyClick(&menu, Qt::Key_5);
    EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 0);
    p.mensagens.respondeEscolha(0);
    p.mensagens.respondeEntrada(std::nullopt);
    QTest::keyClick(&menu, Qt::Key_5);
    EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 0);
    // curta demais: pedida de novo
    p.mensagens.limpa();
    p.mensagens.respondeEscolha(1); // o segundo da lista, pela descrição: ERRO DE DIGITAÇÃO
    p.mensagens.respondeEntrada(QStringLiteral("desistiu"));
    p.mensagens.respondeEntrada(Justificativa);
    QTest::keyClick(&menu, Qt::Key_5);
    EXPECT_TRUE(p.mensagens.textos().join('|').contains(QStringLiteral("15 a 255")));
    EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 1);
    EXPECT_EQ(menu.sb->text(), QString::fromUtf8("Última NFC-e cancelada."));
    EXPECT_EQ(daOperacao("id_st_nf"), "4");
    EXPECT_EQ(daOperacao("st_cancel_nfe"), "S");
    EXPECT_EQ(daOperacao("id_motivo_cancel_nfe"), "2");

    p.mensagens.limpa();
    p.mensagens.respondeEntrada(QStringLiteral("Numeros reservados e nao usados"));
    QTest::keyClick(&menu, Qt::Key_0);
    EXPECT_TRUE(p.mensagens.textos().join('|').contains(QString::fromUtf8("Nenhum número")))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(pedidos("NFeInutilizacao4"), 0);
}
