// Esc sai de cada diálogo que tem "ESC" na legenda, pelas teclas de verdade (pressionar na janela
// que tem o foco, soltar na que tiver o foco depois), sem mexer na venda, no banco, na impressora
// nem mostrar mensagem. Uma tabela: a tecla que abre na tela de venda, o caminho pelos menus até
// o diálogo, e a janela que o Esc deve fechar (só ela).
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FocoDasJanelas.h"
#include "TelaPrincipalTeste.h"
#include "UnConfirmaOperacao.h"
#include "UnPesquisaProduto.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QWindow>

using teste::TelaPrincipalTeste;

namespace
{

struct SaidaPorEsc {
    const char* nome;
    bool comItem;             // uma venda aberta com um item antes (F6, F7, F11 pedem)
    Qt::Key abre;             // na tela de venda
    std::vector<Qt::Key> via; // nos menus, até o diálogo
    const char* janela;       // o diálogo que o Esc fecha
};

void PrintTo(const SaidaPorEsc& s, std::ostream* os)
{
    *os << s.nome;
}

const SaidaPorEsc Saidas[] = {
    {"ConsultarPreco", false, Qt::Key_F2, {}, "frmConsultaPreco"},
    {"AlterarQuantidade", false, Qt::Key_F4, {}, "frmQuantidade"},
    {"AbrirOperacao", false, Qt::Key_F5, {}, "frmTelaAbrirOperacao"},
    {"CancelarItem", true, Qt::Key_F6, {}, "frmCancelaItem"},
    {"CancelarDocumento", true, Qt::Key_F7, {}, "frmCancelarDocumento"},
    {"CopiarOperacao", false, Qt::Key_F8, {}, "frmDuplicarOperacao"},
    {"OutrasFuncoes", false, Qt::Key_F9, {}, "frmOutrasFuncoes"},
    {"ReducaoZ", false, Qt::Key_F9, {Qt::Key_2}, "frmReducaoZ"},
    {"FuncoesDaImpressora", false, Qt::Key_F9, {Qt::Key_4}, "frmFuncoesImpressora"},
    {"AdicaoDeAliquota", false, Qt::Key_F9, {Qt::Key_4, Qt::Key_1}, "frmAdicaoAliquota"},
    {"CancelaCupomFiscal", false, Qt::Key_F9, {Qt::Key_5}, "frmCancelaCupom"},
    {"FecharOperacao", true, Qt::Key_F11, {}, "frmFecharVenda"},
    {"ConfirmarRecebimento", false, Qt::Key_F12, {}, "frmConfirmarRecebimento"},
};

// Como o teclado de verdade: a tecla pressionada vai à janela que tem o foco; a solta, à que tiver
// o foco depois (quem fecha ao pressionar não recebe o soltar).
void Tecla(Qt::Key tecla)
{
    auto alvo = [] {
        // com uma modal aberta, o teclado é dela (o foco do programa a ativa logo depois)
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return modal->windowHandle();
        QWindow* w = QGuiApplication::focusWindow();
        if (!w && QApplication::activeWindow())
            w = QApplication::activeWindow()->windowHandle();
        return w;
    };
    for (const bool pressiona : {true, false}) {
        QWindow* w = alvo();
        ASSERT_NE(w, nullptr) << "nenhuma janela com o teclado";
        if (pressiona)
            QTest::keyPress(w, tecla);
        else
            QTest::keyRelease(w, tecla);
        QApplication::processEvents();
    }
}

QWidget* Aberta(const char* nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible())
            return w;
    return nullptr;
}

class EscDosDialogos : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        // o foco do programa: a janela que aparece toma o teclado, a de baixo o recebe de volta
        QApplication::instance()->installEventFilter(&foco);
        prontaParaVenderNoCupom();
        executa("update sis_usuario set st_financeiro = 'S', st_administrativo = 'S', "
                "st_comercial = 'S' where id_usuario = 1");
        principal->show();
        principal->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        QApplication::instance()->removeEventFilter(&foco);
        TelaPrincipalTeste::TearDown();
    }
    // O que um Esc não pode mudar: a venda na tela e no banco, o papel da impressora, as mensagens.
    QString retrato()
    {
        const EstadoVenda& e = principal->estado;
        return QStringList{QString::number(e.idNFComercio),
                           QString::number(e.itematual),
                           QString::number(e.dQuantidade),
                           principal->lbQuantidade->text(),
                           principal->lbTotal2->text(),
                           principal->mmBobina->toPlainText(),
                           valor("select count(*) || '/' || coalesce(sum(id_st_nf), 0) from "
                                 "mov_nf_comercio"),
                           valor("select count(*) from mov_nf_comercio_item"),
                           valor("select count(*) from mov_log_controle"),
                           p.bobinaDaImpressora(),
                           p.mensagens.textos().join(u'|')}
            .join(u'\n');
    }
    // A janela ativa quando a tela de venda volta a ter o teclado.
    void confereVendaDeVolta()
    {
        EXPECT_TRUE(principal->isEnabled());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w != principal.get() && w->isVisible()) << w->objectName().toStdString();
    }

    FocoDasJanelas foco;
};

class EscDosModais : public EscDosDialogos, public ::testing::WithParamInterface<SaidaPorEsc>
{
};

} // namespace

TEST_P(EscDosModais, EscSaiSemEfeito)
{
    const SaidaPorEsc& s = GetParam();
    if (s.comItem)
        digita(CodigoDeBarrasDemo(1));
    ASSERT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const QString antes = retrato();
    DriverModal driver(5000);
    // cada menu do caminho abre o seguinte pela sua tecla e, de volta, fecha pelo seu Esc (fora
    // da ação do driver, que não roda de novo enquanto uma ação sua espera)
    for (Qt::Key tecla : s.via)
        driver.depois([tecla](QWidget* menu) {
            QTimer::singleShot(0, menu, [tecla, menu] {
                Tecla(tecla);
                EXPECT_TRUE(menu->isVisible())
                    << "o Esc de dentro fechou também " << menu->objectName().toStdString();
                Tecla(Qt::Key_Escape);
            });
        });
    QString fechada;
    driver.depois([&](QWidget* janela) {
        EXPECT_EQ(janela->objectName(), QLatin1String(s.janela));
        fechada = janela->objectName();
        Tecla(Qt::Key_Escape);
        EXPECT_FALSE(janela->isVisible());
    });
    principal->activateWindow();
    Tecla(s.abre);
    EXPECT_EQ(fechada, QLatin1String(s.janela));
    EXPECT_EQ(driver.pendentes(), 0);
    confereVendaDeVolta();
    EXPECT_EQ(retrato(), antes);
}

INSTANTIATE_TEST_SUITE_P(Tabela, EscDosModais, ::testing::ValuesIn(Saidas),
                         [](const auto& info) { return std::string(info.param.nome); });

// A pesquisa (F3) e a confirmação que ela abre não são modais: a tela de venda fica desabilitada
// enquanto a confirmação existe, e o Esc a devolve sem registrar o produto.
TEST_F(EscDosDialogos, EscNaPesquisaENaConfirmacaoSaiSemRegistrar)
{
    const QString antes = retrato();
    principal->activateWindow();
    Tecla(Qt::Key_F3);
    QWidget* pesquisa = Aberta("frmPesquisaProduto");
    ASSERT_NE(pesquisa, nullptr);
    pesquisa->activateWindow();
    QApplication::processEvents();
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(Aberta("frmPesquisaProduto"), nullptr);
    confereVendaDeVolta();
    EXPECT_EQ(retrato(), antes);

    principal->activateWindow();
    Tecla(Qt::Key_F3);
    pesquisa = Aberta("frmPesquisaProduto");
    ASSERT_NE(pesquisa, nullptr);
    auto* nome = pesquisa->findChild<QLineEdit*>("meProduto");
    pesquisa->activateWindow();
    nome->setFocus();
    nome->setText("leite");
    QApplication::processEvents();
    Tecla(Qt::Key_Return);
    Tecla(Qt::Key_Return); // na grade: a confirmação
    QWidget* confirmacao = Aberta("frmConfirmaOperacao");
    ASSERT_NE(confirmacao, nullptr) << p.mensagens.textos().join('|').toStdString();
    EXPECT_FALSE(principal->isEnabled());
    confirmacao->activateWindow();
    QApplication::processEvents();
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(Aberta("frmConfirmaOperacao"), nullptr);
    confereVendaDeVolta();
    EXPECT_EQ(retrato(), antes);
}
