// O carnê de pagamento: a venda a prazo do modelo 40 fechada pelo caminho de verdade desenha o
// carnê num PDF, e o pdftotext acha os dois canhotos de cada parcela; pelas telas, F11 e F11
// abrem a prévia de impressão do carnê e Esc a fecha com a venda gravada.
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FechamentoDaVenda.h"
#include "FechamentoSimples.h"
#include "TelaPrincipalTeste.h"
#include "UnRelNorbe.h"

#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace teste;

namespace
{

constexpr int Plano306090 = 2; // três parcelas

class CarneDePagamentoNaVenda : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
        principal->configuracoes.iModeloImpressora = 0;
        principal->configuracoes.iTipoOPeracao = demo::NaturezaCarne40;
        principal->configuracoes.iPlanoPagamento = Plano306090;
        principal->configuracoes.iImpressoraPedidoOrcamento = 0;
        digita(CodigoDeBarrasDemo(1));
        digita(CodigoDeBarrasDemo(3));
        id = principal->estado.idNFComercio;
        p.mensagens.limpa();
    }
    static QString textoDoPdf(const QString& pdf)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    int id = 0;
    DriverModal driver;
};

} // namespace

TEST_F(CarneDePagamentoNaVenda, VendaAPrazoDoModelo40DesenhaOsCanhotosDeCadaParcela)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("carne.pdf");
    FechamentoDaVenda f(principal->servicos(), *principal,
                        [](const QString&) { return QStringLiteral("N"); });
    int carneDe = 0;
    f.imprimeCarne = [&](int operacao) {
        carneDe = operacao;
        ASSERT_TRUE(TqrOticasNorbe(LeDadosDoCarne(*dm, operacao)).gravaPdf(pdf));
    };
    DadosDoFechamento d =
        FechamentoSimples(principal->servicos(), Currency::fromDouble(18.90 + 27.90));
    d.plano = Plano306090;
    f.FechaOperacao(d);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    ASSERT_EQ(carneDe, id);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "3");

    const QString texto = textoDoPdf(pdf);
    ASSERT_FALSE(texto.isEmpty()) << "pdftotext não leu " << pdf.toStdString();
    for (const char* parcela : {"Parcela: 1 de 3", "Parcela: 2 de 3", "Parcela: 3 de 3"})
        EXPECT_EQ(texto.count(QString::fromLatin1(parcela)), 2) << parcela << "\n"
                                                                << texto.toStdString();
    EXPECT_EQ(texto.count("Cliente:"), 1); // a faixa do título uma vez só
    EXPECT_TRUE(texto.contains("30/60/90 DIAS")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("CR")); // a série do carnê
}

TEST_F(CarneDePagamentoNaVenda, F11EF11AbremAPreviaDoCarneEEscAFechaComAVendaGravada)
{
    QString titulo;
    // o F11 do fechamento vai depois de a ação voltar: a prévia abre no laço do fechamento
    driver.depois([](QWidget* janela) {
        QTimer::singleShot(0, janela, [janela] { QTest::keyClick(janela, Qt::Key_F11); });
    });
    driver.depois([&](QWidget* janela) {
        auto* previa = qobject_cast<QPrintPreviewDialog*>(janela);
        ASSERT_NE(previa, nullptr) << janela->objectName().toStdString();
        titulo = previa->windowTitle();
        QTest::keyClick(previa, Qt::Key_Escape);
    });
    solta(Qt::Key_F11);
    EXPECT_EQ(driver.atendidas(), 2);
    EXPECT_EQ(titulo, TqrOticasNorbe::Titulo);
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                        .arg(id)),
              "3");
}
