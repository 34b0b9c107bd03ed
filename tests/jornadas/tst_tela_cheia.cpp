// O caixa num terminal de 1366×768 sem gerenciador de janelas: a tela de abertura centrada, a
// tela de venda do tamanho da tela, e "Fechar Operação" centrada sobre ela, acima do aviso de
// papel, com a borda e a barra do título que o próprio programa desenha (lidas nos pixels da tela).
#include "DadosDemo.h"
#include "JornadaNoX.h"

using namespace teste;

namespace
{

const QRect Tela(0, 0, 1366, 768);
const QColor BarraAtiva(0x1f, 0x4e, 0x79);

class TelaCheia : public JornadaNoX
{
protected:
    // a barra do título desenhada: a cor dela na linha de cima da janela, de ponta a ponta
    static bool temBarraDoTitulo(const QImage& tela, const QRect& janela)
    {
        for (int x : {janela.left() + 1, janela.center().x(), janela.right() - 1})
            if (tela.pixelColor(x, janela.top() + 2) != BarraAtiva)
                return false;
        return true;
    }

    ServidorX terminal{QStringLiteral("1366x768x24")};
};

} // namespace

TEST_F(TelaCheia, VendaOcupaATelaEFechamentoCentradoComMolduraAcimaDoAvisoDePapel)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), terminal, ambiente);
    const QString abertura = terminal.esperaJanela("^Tarmeli PDV$", 45000);
    ASSERT_FALSE(abertura.isEmpty()) << log().toStdString() << terminal.janelas().toStdString();
    const QRect splash = terminal.geometria(abertura);
    EXPECT_LE(std::abs(splash.center().x() - Tela.center().x()), 2) << splash.x();
    EXPECT_LE(std::abs(splash.center().y() - Tela.center().y()), 2) << splash.y();

    const QString venda = programa.entra("admin", "admin");
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << terminal.janelas().toStdString();
    ASSERT_TRUE(espera([&] { return terminal.geometria(venda) == Tela; }, 10000))
        << "a tela de venda está em " << terminal.geometria(venda).x() << ","
        << terminal.geometria(venda).y() << " " << terminal.geometria(venda).width() << "x"
        << terminal.geometria(venda).height();

    terminal.foca(venda);
    terminal.digita(CodigoDeBarrasDemo(1));
    terminal.tecla("Return");
    QThread::msleep(1500);
    terminal.tecla("F11");
    const QString fechamento = terminal.esperaJanela("^Fechar Operação$");
    ASSERT_FALSE(fechamento.isEmpty()) << log().toStdString() << terminal.janelas().toStdString();
    QRect dialogo;
    // a caixa se mede ao aparecer: a posição vale quando parou de mudar
    ASSERT_TRUE(espera([&] {
        const QRect antes = terminal.geometria(fechamento);
        QThread::msleep(300);
        dialogo = terminal.geometria(fechamento);
        return dialogo == antes && dialogo.isValid();
    }));
    EXPECT_LE(std::abs(dialogo.center().x() - Tela.center().x()), 2) << dialogo.x();
    EXPECT_GE(dialogo.top(), 0);
    // o aviso de papel e as teclas ocupam o pé da tela de venda: o diálogo para antes deles
    EXPECT_LT(dialogo.bottom(), Tela.bottom() - 60) << dialogo.bottom();
    QImage imagem;
    EXPECT_TRUE(espera(
        [&] {
            imagem = terminal.captura();
            return !imagem.isNull() && temBarraDoTitulo(imagem, dialogo);
        },
        10000))
        << "sem a barra do título em " << dialogo.x() << "," << dialogo.y();
    // embaixo da barra, a janela: a borda lateral desenhada também
    if (!imagem.isNull()) {
        EXPECT_EQ(imagem.pixelColor(dialogo.left(), dialogo.center().y()), BarraAtiva);
        EXPECT_EQ(imagem.pixelColor(dialogo.right(), dialogo.center().y()), BarraAtiva);
    }
    terminal.tecla("Escape");
    EXPECT_TRUE(terminal.esperaSumir(fechamento, 10000));
}
