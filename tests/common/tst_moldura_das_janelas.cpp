// A moldura das janelas na plataforma offscreen, com e sem gerenciador de janelas: a janela
// principal do tamanho da tela (ou maximizada), os diálogos centrados sobre ela acima da faixa
// protegida, e a borda e a barra do título desenhadas pelo programa só quando ninguém mais as
// desenha.
#include "MolduraDasJanelas.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace
{

class Moldura : public ::testing::Test
{
protected:
    void monta(MolduraDasJanelas::Gerenciador gerenciador)
    {
        moldura = std::make_unique<MolduraDasJanelas>(gerenciador);
        qApp->installEventFilter(moldura.get());
        principal = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(principal.get());
        layout->addStretch();
        faixa = new QLabel(QStringLiteral("Fim de Papel"), principal.get());
        faixa->setFixedHeight(60);
        layout->addWidget(faixa);
        MolduraDasJanelas::ProtegeFaixa(faixa);
        moldura->mostraPrincipal(principal.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(principal.get()));
    }
    void TearDown() override
    {
        qApp->removeEventFilter(moldura.get());
        principal.reset();
    }
    // Um diálogo de tamanho livre sobre a principal, com um rótulo no alto.
    std::unique_ptr<QDialog> dialogo()
    {
        auto d = std::make_unique<QDialog>(principal.get());
        d->setWindowTitle(QStringLiteral("Fechar Operação"));
        auto* layout = new QVBoxLayout(d.get());
        auto* rotulo = new QLabel(QStringLiteral("Cliente:"), d.get());
        rotulo->setObjectName("rotulo");
        layout->addWidget(rotulo);
        layout->addStretch();
        d->resize(300, 200);
        return d;
    }
    void confereCentradoAcimaDaFaixa(const QWidget& d)
    {
        const QRect g = d.frameGeometry();
        EXPECT_LE(std::abs(g.center().x() - principal->geometry().center().x()), 1);
        EXPECT_LT(g.bottom(), faixa->mapToGlobal(QPoint(0, 0)).y());
        EXPECT_GE(g.top(), principal->geometry().top());
    }

    std::unique_ptr<MolduraDasJanelas> moldura;
    std::unique_ptr<QWidget> principal;
    QLabel* faixa = nullptr;
};

} // namespace

TEST_F(Moldura, SemGerenciadorPrincipalOcupaATelaEDialogoGanhaBordaETitulo)
{
    monta(MolduraDasJanelas::Gerenciador::Ausente);
    EXPECT_EQ(principal->size(), QGuiApplication::primaryScreen()->geometry().size());

    auto d = dialogo();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    ASSERT_NE(d->findChild<QWidget*>("molduraDesenhada"), nullptr);
    const int titulo = MolduraDasJanelas::AlturaDoTitulo(d.get());
    EXPECT_GT(titulo, 10);
    // a janela cresceu o que a moldura ocupa, e o conteúdo fica abaixo da barra
    EXPECT_EQ(d->size(), QSize(300 + 2 * MolduraDasJanelas::Borda,
                               200 + titulo + 2 * MolduraDasJanelas::Borda));
    EXPECT_GE(d->findChild<QLabel*>("rotulo")->y(), titulo + MolduraDasJanelas::Borda);
    confereCentradoAcimaDaFaixa(*d);
    // a barra e a borda pintadas de fato: nem a cor do fundo do diálogo
    const QImage imagem = d->grab().toImage();
    const QColor fundo = d->palette().color(QPalette::Window);
    for (const QPoint& ponto :
         {QPoint(d->width() / 2, titulo / 2), QPoint(1, d->height() / 2),
          QPoint(d->width() - 2, d->height() / 2), QPoint(d->width() / 2, d->height() - 2)})
        EXPECT_NE(imagem.pixelColor(ponto), fundo) << ponto.x() << "," << ponto.y();
    EXPECT_EQ(imagem.pixelColor(d->width() / 2, titulo + 20), fundo);
}

TEST_F(Moldura, SemGerenciadorACaixaDeMensagemQueSeMedeAoAparecerFicaCentrada)
{
    monta(MolduraDasJanelas::Gerenciador::Ausente);
    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Aviso do Sistema"),
                      QStringLiteral("Vendedor não Informado !"), QMessageBox::Ok, principal.get());
    caixa.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&caixa));
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(caixa.findChild<QWidget*>("molduraDesenhada"), nullptr);
    confereCentradoAcimaDaFaixa(caixa);
}

TEST_F(Moldura, ComGerenciadorPrincipalMaximizadaEDialogoSemMolduraPropria)
{
    monta(MolduraDasJanelas::Gerenciador::Presente);
    EXPECT_TRUE(principal->windowState() & Qt::WindowMaximized);
    auto d = dialogo();
    const QMargins margens = d->contentsMargins();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    EXPECT_EQ(d->findChild<QWidget*>("molduraDesenhada"), nullptr);
    EXPECT_EQ(d->contentsMargins(), margens);
    EXPECT_EQ(d->size(), QSize(300, 200));
    confereCentradoAcimaDaFaixa(*d);
}

TEST_F(Moldura, JanelaSemMolduraPorEscolhaFicaComoEstava)
{
    monta(MolduraDasJanelas::Gerenciador::Ausente);
    QWidget espera(principal.get(), Qt::Window | Qt::FramelessWindowHint);
    espera.resize(420, 90);
    espera.move(7, 9);
    espera.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&espera));
    EXPECT_EQ(espera.findChild<QWidget*>("molduraDesenhada"), nullptr);
    EXPECT_EQ(espera.pos(), QPoint(7, 9));
}
