// As operações gravadas nas telas de verdade, pelo teclado: a venda deixada aberta noutro caixa
// aberta aqui pelo código curto (F5) e fechada no cupom; uma venda fechada copiada (F8) e a cópia
// fechada; um recebimento confirmado duas vezes (F12); a operação cancelada com um motivo (F7)
// sem tocar na impressora; e Esc sai de cada janela.
#include "ComboPesquisa.h"
#include "ConversaoBr.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FormatFloat.h"
#include "Motor.h"
#include "OutroCaixa.h"
#include "TelaPrincipalTeste.h"
#include "UnCancelarDocumento.h"
#include "UnConfirmarRecebimento.h"
#include "UnDuplicarOperacao.h"
#include "UnFecharVenda.h"
#include "UnTelaAbrirOperacao.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace teste;

namespace
{

class JornadaDasOperacoes : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVenderNoCupom();
    }
    void fecha() { fechaPeloTeclado(driver); }
    QString daOperacao(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    QString bobinaDaTela() const { return principal->mmBobina->toPlainText(); }

    DriverModal driver;
};

} // namespace

TEST_F(JornadaDasOperacoes, VendaDeixadaAbertaNoutroCaixaAbrePeloF5EFechaNoCupom)
{
    int id = 0;
    {
        OutroCaixa outro(p.banco.caminho(), demo::NaturezaPedidoBalcao);
        ASSERT_TRUE(outro.registra(CodigoDeBarrasDemo(1)));
        ASSERT_TRUE(outro.registra(CodigoDeBarrasDemo(6)));
        id = outro.operacao();
    }
    const QString codigo = QString::number(id % 1000);
    int linhasDaPrevia = -1;
    driver.depois([&](QWidget* janela) {
        auto* abre = qobject_cast<TfrmTelaAbrirOperacao*>(janela);
        ASSERT_NE(abre, nullptr) << janela->objectName().toStdString();
        QTest::keyClicks(abre->mskControle, codigo);
        QTest::keyClick(abre->mskControle, Qt::Key_Return); // a prévia
        linhasDaPrevia = abre->DBGrid1->model()->rowCount();
        EXPECT_EQ(abre->edtPrecoUnitario->text(), "18,90");
        QTest::keyRelease(abre->DBGrid1, Qt::Key_F5);
    });
    solta(Qt::Key_F5);
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(linhasDaPrevia, 2);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(principal->estado.idNFComercio, id);
    EXPECT_EQ(principal->lbTotal2->text(), "23,89");
    EXPECT_TRUE(bobinaDaTela().contains("PEDIDO DO BALCÃO"));
    EXPECT_TRUE(bobinaDaTela().contains("LEITE INTEGRAL 1L"));

    digita(CodigoDeBarrasDemo(3)); // mais um item aqui
    ASSERT_NO_FATAL_FAILURE(fecha());
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "3");
    EXPECT_EQ(daOperacao(id, "nr_nota_fiscal").toInt(),
              ecf::Motor(p.pastaImpressora.path()).estado().coo);
    const QString papel = p.bobinaDaImpressora();
    for (const char* item : {"CAFE TRADICIONAL", "LEITE INTEGRAL", "ARROZ TIPO 1"})
        EXPECT_EQ(papel.count(item), 1) << item;
}

TEST_F(JornadaDasOperacoes, VendaFechadaCopiadaNoF8EACopiaFechada)
{
    executa("set generator GEN_MOV_NF_COMERCIO_ID to 1999");
    digita(CodigoDeBarrasDemo(1));
    digita(CodigoDeBarrasDemo(3));
    ASSERT_NO_FATAL_FAILURE(fecha());
    const int cupons = ecf::Motor(p.pastaImpressora.path()).estado().coo;

    driver.depois([](QWidget* janela) {
        auto* copia = qobject_cast<TfrmDuplicarOperacao*>(janela);
        ASSERT_NE(copia, nullptr) << janela->objectName().toStdString();
        QTest::keyClicks(copia->mskControle, "2x000"); // a letra não entra
        EXPECT_EQ(copia->mskControle->text(), "2000");
        QTest::keyClick(copia->mskControle, Qt::Key_Return);
    });
    solta(Qt::Key_F8);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const int copia = principal->estado.idNFComercio;
    ASSERT_EQ(copia, 2001);
    EXPECT_EQ(principal->lbTotal2->text(), "46,80");
    EXPECT_EQ(principal->estado.itematual, 2);

    ASSERT_NO_FATAL_FAILURE(fecha());
    EXPECT_EQ(daOperacao(copia, "id_st_nf"), "3");
    EXPECT_EQ(daOperacao(2000, "id_st_nf"), "3");
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cupons + 1);
    EXPECT_EQ(p.bobinaDaImpressora().count("ARROZ TIPO 1"), 2);
}

TEST_F(JornadaDasOperacoes, RecebimentoConfirmadoDuasVezesNaMesmaJanela)
{
    QString totalMostrado;
    driver.depois([&](QWidget* janela) {
        auto* recebe = qobject_cast<TfrmConfirmarRecebimento*>(janela);
        ASSERT_NE(recebe, nullptr) << janela->objectName().toStdString();
        QTest::keyClicks(recebe->mskControle, "31");
        QTest::keyClick(recebe->mskControle, Qt::Key_Return);
        totalMostrado = recebe->ceLiquido->text();
        EXPECT_EQ(recebe->mskControle->selectedText(), "31"); // pronto para o próximo
        EXPECT_TRUE(recebe->isVisible());
        QTest::keyClick(recebe->mskControle, Qt::Key_Return);
        QTest::keyClick(recebe->mskControle, Qt::Key_Escape);
    });
    solta(Qt::Key_F12);
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(totalMostrado, FormatFloat(QStringLiteral("#,##0.00"),
                                         TextoParaCurrency(daOperacao(31, "vl_total_nf"))));
    EXPECT_EQ(daOperacao(31, "id_situacao_orcamento"), "-2");
    EXPECT_EQ(p.mensagens.textos(), QStringList{"Recebimento já confirmado."});
}

TEST_F(JornadaDasOperacoes, OperacaoCanceladaComMotivoSemTocarNaImpressora)
{
    digita(CodigoDeBarrasDemo(1));
    digita(CodigoDeBarrasDemo(6));
    const int id = principal->estado.idNFComercio;
    ASSERT_GT(id, 0);
    const QString papel = p.bobinaDaImpressora();
    driver.depois([](QWidget* janela) {
        auto* cancela = qobject_cast<TfrmCancelarDocumento*>(janela);
        ASSERT_NE(cancela, nullptr) << janela->objectName().toStdString();
        EXPECT_EQ(cancela->lkMotivoCancelamento->currentText(), "DESISTÊNCIA DO CLIENTE");
        QWidget* foco = cancela->focusWidget();
        ASSERT_EQ(foco, cancela->lkMotivoCancelamento);
        QTest::keyClick(foco, Qt::Key_Down);
        QTest::keyClick(foco, Qt::Key_Tab);
        ASSERT_EQ(cancela->focusWidget(), cancela->BitBtn1);
        QTest::keyClick(cancela->BitBtn1, Qt::Key_Space);
    });
    solta(Qt::Key_F7);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "4");
    EXPECT_EQ(daOperacao(id, "id_motivo_cancel_nfe"), "2"); // ERRO DE DIGITAÇÃO
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1")
                        .arg(id)),
              "0");
    EXPECT_EQ(p.bobinaDaImpressora(), papel);
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(principal->lbTotal2->text(), "0,00");
    EXPECT_TRUE(bobinaDaTela().isEmpty());
    EXPECT_TRUE(principal->meCodigo->hasFocus() || principal->focusWidget() == principal->meCodigo);

    solta(Qt::Key_F7);
    EXPECT_EQ(p.mensagens.textos(), QStringList{"Não existe nenhuma operação aberta."});
    digita(CodigoDeBarrasDemo(1)); // e a venda seguinte começa
    EXPECT_GT(principal->estado.idNFComercio, id);
}

// Um operador só de teclado sai de cada janela com Esc, sem mudar nada; "Não" também sai.
TEST_F(JornadaDasOperacoes, EscSaiDeCadaJanela)
{
    const auto saiComEsc = [this](int tecla, const char* janela) {
        driver.depois([janela](QWidget* w) {
            EXPECT_EQ(w->objectName(), QString::fromLatin1(janela));
            QWidget* foco = w->focusWidget() ? w->focusWidget() : w;
            QTest::keyClick(foco, Qt::Key_Escape);
        });
        solta(tecla);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << janela;
    };
    saiComEsc(Qt::Key_F5, "frmTelaAbrirOperacao");
    saiComEsc(Qt::Key_F8, "frmDuplicarOperacao");
    saiComEsc(Qt::Key_F12, "frmConfirmarRecebimento");
    digita(CodigoDeBarrasDemo(1));
    saiComEsc(Qt::Key_F7, "frmCancelarDocumento");
    driver.depois([](QWidget* w) {
        auto* cancela = qobject_cast<TfrmCancelarDocumento*>(w);
        ASSERT_NE(cancela, nullptr);
        QTest::keyClick(cancela->BitBtn2, Qt::Key_Space);
    });
    solta(Qt::Key_F7);
    EXPECT_EQ(driver.atendidas(), 5);
    EXPECT_EQ(driver.pendentes(), 0);
    EXPECT_GT(principal->estado.idNFComercio, 0); // nada foi cancelado
    EXPECT_EQ(daOperacao(principal->estado.idNFComercio, "id_st_nf"), "1");
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
}

// A mesma operação aberta em dois caixas: o outro já a fechou; o F6 daqui não tira item dela.
TEST_F(JornadaDasOperacoes, ItemNaoSaiDeOperacaoFechadaNoutroCaixa)
{
    digita(CodigoDeBarrasDemo(1));
    const int id = principal->estado.idNFComercio;
    executa(QStringLiteral("update mov_nf_comercio set id_st_nf = 3 where id_nf_comercio = %1")
                .arg(id));
    driver.depois([](QWidget* janela) {
        ASSERT_EQ(janela->objectName(), "frmCancelaItem");
        QTest::keyClick(janela->focusWidget(), Qt::Key_Return);
    });
    solta(Qt::Key_F6);
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{"Esta operação já foi fechada.\rA venda foi retirada desta tela."});
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1")
                        .arg(id)),
              "1");
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
