#include "DanfePdf.h"
#include "DocumentosDeTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Roda um programa do poppler ou do zbar e devolve a saída padrão; falha o teste se ele não
// terminar bem.
QByteArray roda(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString()
                      << " falhou: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

struct PdfGravado {
    QTemporaryDir pasta;
    QString arquivo;
};

std::unique_ptr<PdfGravado> grava(const QByteArray& pdf)
{
    auto g = std::make_unique<PdfGravado>();
    g->arquivo = g->pasta.filePath(QStringLiteral("danfe.pdf"));
    QFile f(g->arquivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    return g;
}

// A página rasterizada como um leitor de papel a veria (300 dpi) e o QR Code lido pelo zbar.
QString qrCodeLidoDaPagina(const PdfGravado& g, int pagina)
{
    const QString prefixo = g.pasta.filePath(QStringLiteral("pagina%1").arg(pagina));
    roda(QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
          QString::number(pagina), QStringLiteral("-l"), QString::number(pagina),
          QStringLiteral("-singlefile"), QStringLiteral("-png"), g.arquivo, prefixo});
    return QString::fromUtf8(
               roda(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                                prefixo + QStringLiteral(".png")}))
        .trimmed();
}

} // namespace

// O QR Code do PDF, lido de volta da imagem da página, é exatamente o qrCode do XML.
TEST(DanfePdf, qrCodeDaPaginaEhODoXml)
{
    for (const char* nome :
         {"autorizada_com_cpf", "autorizada_desconto_duas_formas", "contingencia"}) {
        const DocumentoDoDanfe d = LeDocumentoDoDanfe(documentoDeTeste(QString::fromLatin1(nome)));
        const auto pdf = grava(DanfeEmPdf({LinhasDoDanfe(d)}));
        EXPECT_EQ(qrCodeLidoDaPagina(*pdf, 1), d.qrCode) << nome;
    }
}

// Duas vias, duas páginas de 80 mm (226,77 pontos) de largura, cada uma com o seu QR Code e o
// texto das linhas (acentos inclusive) extraível do PDF.
TEST(DanfePdf, umaPaginaDe80mmPorViaComOsTextos)
{
    const DocumentoDoDanfe d = LeDocumentoDoDanfe(documentoDeTeste("contingencia"));
    const auto pdf = grava(DanfeEmPdf(ViasComAsLinhasDoDanfe(d, true)));

    const QString info = QString::fromUtf8(roda(QStringLiteral("pdfinfo"), {pdf->arquivo}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))))
        << info.toStdString();
    const QRegularExpression tamanho(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = tamanho.match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 80 / 25.4 * 72, 0.5);
    EXPECT_GT(m.captured(2).toDouble(), m.captured(1).toDouble() * 2); // uma bobina, não folha

    for (int pagina : {1, 2})
        EXPECT_EQ(qrCodeLidoDaPagina(*pdf, pagina), d.qrCode) << "página " << pagina;

    const QString texto =
        QString::fromUtf8(roda(QStringLiteral("pdftotext"),
                               {QStringLiteral("-layout"), pdf->arquivo, QStringLiteral("-")}));
    for (const QString& t :
         {QStringLiteral("EMITIDA EM CONTINGÊNCIA"), QStringLiteral("Pendente de autorização"),
          QStringLiteral("Via do consumidor"), QStringLiteral("Via do estabelecimento"),
          QStringLiteral("CONSUMIDOR - CNPJ 11.444.777/0001-61")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << " em\n" << texto.toStdString();
}
