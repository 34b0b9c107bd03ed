#include "QrCodeNFCe.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace
{

const CscDaLoja Csc{QStringLiteral("000001"),
                    QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123")};
const QString Url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");

// O hash como o manual o descreve, passo a passo, sem o código do programa: os parâmetros
// separados por "|", o CSC colado ao fim, SHA-1 em hexadecimal.
QString hashDoManual(const QString& parametros, const QString& csc)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((parametros + csc).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .toUpper());
}

} // namespace

TEST(QrCode, formaOnLine)
{
    DadosDoQrCode d;
    d.chave = QStringLiteral("35250112345678000195650010000000421000012347");
    d.ambiente = 2;
    d.tipoEmissao = 1;
    const QString parametros = d.chave + QStringLiteral("|2|2|1");
    // Valor literal, calculado fora do programa (sha1sum) para estes dados.
    EXPECT_EQ(hashDoManual(parametros, Csc.codigo),
              QStringLiteral("2E248F3585653489D23516A438DF0DE51BFD7205"));
    EXPECT_EQ(MontaQrCode(d, Csc, Url),
              Url + QStringLiteral("?p=") + parametros +
                  QStringLiteral("|2E248F3585653489D23516A438DF0DE51BFD7205"));
}

TEST(QrCode, formaOffLineLevaDiaValorEResumoEmHexadecimal)
{
    DadosDoQrCode d;
    d.chave = QStringLiteral("35250112345678000195650010000000429000012340");
    d.ambiente = 2;
    d.tipoEmissao = 9;
    d.emissao = QDateTime(QDate(2025, 1, 7), QTime(23, 59), QTimeZone(-3 * 3600));
    d.valorDaNota = Currency::fromEscalado(1234500);
    d.resumo = QStringLiteral("q3lVaDvS0kWl0HLQGQXgkJ4Z5cU=");
    const QString parametros =
        d.chave + QStringLiteral("|2|2|07|123.45|"
                                 "71336c5661447653306b576c30484c51475158676b4a345a3563553d|1");
    EXPECT_EQ(MontaQrCode(d, Csc, Url),
              Url + QStringLiteral("?p=") + parametros +
                  QStringLiteral("|3EB0B9D83E72288EEF7FA624B999F39B4F77FC8F"));
    EXPECT_EQ(hashDoManual(parametros, Csc.codigo),
              QStringLiteral("3EB0B9D83E72288EEF7FA624B999F39B4F77FC8F"));
}

TEST(QrCode, semCscOuUfDesconhecidaDizOQueFalta)
{
    DadosDoQrCode d;
    d.chave = QStringLiteral("35250112345678000195650010000000421000012347");
    EXPECT_THROW(MontaQrCode(d, CscDaLoja{}, Url), std::invalid_argument);
    EXPECT_EQ(EnderecosNFCe(QStringLiteral("SP"), 1).qrCode,
              QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode"));
    try {
        EnderecosNFCe(QStringLiteral("TO"), 1);
        FAIL() << "UF sem endereço aceita";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("\"TO\"")), -1);
    }
}
