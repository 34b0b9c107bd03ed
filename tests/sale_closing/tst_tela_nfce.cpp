// A NFC-e pela tela principal e pelo teclado. Outras Funções (F9) num caixa de NFC-e: nada do ECF
// no menu; 7 reimprime o DANFE da última nota na impressora de recibos; 8 mostra a fila da
// contingência com a nota fechada; Esc sai de cada janela. E o DANFE em PDF de um fechamento, lido
// pelo zbarimg como o celular do consumidor o leria.
#include "AcDeTeste.h"
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "DadosDemo.h"
#include "DocumentoLido.h"
#include "LojaNFCe.h"
#include "TelaPrincipalTeste.h"
#include "UnFilaNFCe.h"
#include "UnOutrasFuncoes.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace teste;

namespace
{

class OutrasFuncoesNaNFCe : public TelaPrincipalTeste
{
protected:
    static void SetUpTestSuite() { s_ac = new AcDeTeste; }
    static void TearDownTestSuite() { delete s_ac; }

    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        ArquivoIni ini(NomeIniLocal(p.caminhoExecutavel()));
        ini.writeString("NFCe", "Certificado", s_ac->caminho("loja.pfx"));
        ini.writeString("NFCe", "SenhaCertificado", s_ac->caminho("senha.txt"));
        ini.writeString("NFCe", "IdCSC", "000001");
        ini.writeString("NFCe", "CSC", "CSC-DE-TESTE-0123456789");
        ini.writeString("NFCe", "CodigoMunicipio", "3550308");
        ini.writeString("NFCe", "Exportacao", pasta.filePath("exportacao"));
        // o DANFE na sua própria porta: a de pedidos (LPT1) recebe o pedido depois da venda
        porta = pasta.filePath(QStringLiteral("recibos.prn"));
        ini.writeString("NFCe", "Porta", "LPT2");
        ini.writeString("Portas", "LPT2", porta);
        prontaParaVender();
        principal->configuracoes.iModeloImpressora = 65;
        p.mensagens.limpa();
    }
    QByteArray lePorta() const
    {
        QFile f(porta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static AcDeTeste* s_ac;
    QTemporaryDir pasta;
    QString porta;
    DriverModal driver;
};
AcDeTeste* OutrasFuncoesNaNFCe::s_ac = nullptr;

// Pressionada e solta, como o teclado de verdade (o menu e a fila agem ao soltar).
void Tecla(QWidget* janela, Qt::Key tecla)
{
    QTest::keyPress(janela, tecla);
    QTest::keyRelease(janela, tecla);
}

} // namespace

TEST_F(OutrasFuncoesNaNFCe, semFuncoesDoEcfReimprimeODanfeEMostraAFila)
{
    digita(CodigoDeBarrasDemo(1));
    ASSERT_NO_FATAL_FAILURE(fechaPeloTeclado(driver));
    ASSERT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const QString operacao = valor("select max(id_nf_comercio) from mov_nf_comercio");
    const QString chave = valor(
        QStringLiteral("select cd_chave_acesso_nfe from mov_nf_comercio where id_nf_comercio = %1")
            .arg(operacao));
    const QString numero =
        valor(QStringLiteral("select nr_nota_fiscal from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(operacao));
    ASSERT_EQ(chave.trimmed().size(), 44);
    const QByteArray danfeDoFechamento = lePorta();
    ASSERT_TRUE(danfeDoFechamento.contains("\x1d(k")) << danfeDoFechamento.size();
    QFile::remove(porta);

    QStringList visiveis, escondidos;
    QByteArray danfeDo7;
    QStringList linhaDaFila;
    int linhasDaFila = -1;
    bool filaFechouNoEsc = false;
    driver.depois([&](QWidget* janela) {
        auto* menu = qobject_cast<TfrmOutrasFuncoes*>(janela);
        ASSERT_NE(menu, nullptr) << janela->objectName().toStdString();
        for (QLabel* l : menu->findChildren<QLabel*>(QRegularExpression("^lb\\d$")))
            (l->isVisible() ? visiveis : escondidos) << l->objectName();
        // as teclas depois de a ação voltar, para a fila abrir no laço do menu
        QTimer::singleShot(0, menu, [&, menu] {
            Tecla(menu, Qt::Key_1); // a leitura X do ECF: nada no modelo 65
            Tecla(menu, Qt::Key_7);
            danfeDo7 = lePorta();
            driver.depois([&](QWidget* j) {
                auto* fila = qobject_cast<TfrmFilaNFCe*>(j);
                ASSERT_NE(fila, nullptr) << j->objectName().toStdString();
                linhasDaFila = fila->grdFila->rowCount();
                for (int c = 0; c < fila->grdFila->columnCount(); ++c)
                    linhaDaFila << (fila->grdFila->item(0, c) ? fila->grdFila->item(0, c)->text()
                                                              : QString());
                Tecla(fila->grdFila, Qt::Key_Escape);
                filaFechouNoEsc = !fila->isVisible();
            });
            Tecla(menu, Qt::Key_8);
            Tecla(menu, Qt::Key_Escape);
        });
    });
    solta(Qt::Key_F9);

    EXPECT_EQ(driver.pendentes(), 0);
    visiveis.sort();
    escondidos.sort();
    EXPECT_EQ(visiveis.join(' '), "lb3 lb6 lb7 lb8 lb9");
    EXPECT_EQ(escondidos.join(' '), "lb1 lb2 lb4 lb5");
    // o 7 mandou o DANFE inteiro de novo, com o QR Code, à impressora de recibos
    EXPECT_TRUE(danfeDo7.contains("\x1d(k")) << danfeDo7.size();
    EXPECT_EQ(danfeDo7.size(), danfeDoFechamento.size());
    ASSERT_EQ(linhasDaFila, 1);
    ASSERT_EQ(linhaDaFila.size(), 5);
    EXPECT_EQ(linhaDaFila[0], numero.trimmed());
    EXPECT_EQ(linhaDaFila[1], "1");
    EXPECT_EQ(linhaDaFila[2], chave.trimmed());
    EXPECT_TRUE(linhaDaFila[3].startsWith(p.relogio.hoje().toString("dd/MM/yyyy")))
        << linhaDaFila[3].toStdString();
    EXPECT_EQ(linhaDaFila[4], "a transmitir");
    EXPECT_TRUE(filaFechouNoEsc);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w != principal.get() && w->isVisible()) << w->objectName().toStdString();
}

// Danfe=pdf: o QR Code lido da página é o qrCode da nota guardada no caixa.
TEST_F(OutrasFuncoesNaNFCe, danfeEmPdfDoFechamentoTemOQrCodeDaNotaGuardada)
{
    QTemporaryDir pdfs;
    ArquivoIni ini(NomeIniLocal(p.caminhoExecutavel()));
    ini.writeString("NFCe", "Danfe", "pdf");
    ini.writeString("NFCe", "PastaPdf", pdfs.path());
    digita(CodigoDeBarrasDemo(1));
    digita(CodigoDeBarrasDemo(3));
    ASSERT_NO_FATAL_FAILURE(fechaPeloTeclado(driver));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_FALSE(QFile::exists(porta)); // nada na impressora de recibos
    const QString operacao = valor("select max(id_nf_comercio) from mov_nf_comercio");
    const QString chave =
        valor(QStringLiteral(
                  "select cd_chave_acesso_nfe from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(operacao))
            .trimmed();
    const QString pdf = QDir(pdfs.path()).filePath(chave + "-danfe.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << QDir(pdfs.path()).entryList().join(' ').toStdString();

    LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel()));
    const auto guardado = loja.documento(
        1,
        valor(QStringLiteral("select nr_nota_fiscal from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(operacao))
            .toInt());
    ASSERT_TRUE(guardado.has_value());
    const QString qrCode = DocumentoLido(guardado->xml).um("//n:infNFeSupl/n:qrCode").trimmed();
    ASSERT_FALSE(qrCode.isEmpty());
    auto roda = [](const QString& programa, const QStringList& argumentos) {
        QProcess x;
        x.start(programa, argumentos);
        EXPECT_TRUE(x.waitForFinished(60000) && x.exitCode() == 0)
            << programa.toStdString() << ": " << x.readAllStandardError().toStdString();
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    };
    const QString pagina = pdfs.filePath("pagina");
    roda("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, pagina});
    EXPECT_EQ(roda("zbarimg", {"--quiet", "--raw", pagina + ".png"}), qrCode);
}
