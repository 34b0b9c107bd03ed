#include "DanfeEscPos.h"
#include "DocumentosDeTeste.h"

#include <gtest/gtest.h>

namespace
{

const QByteArray GuardaQrCode("\x1D(k", 3);

// O comando "guarda o conteúdo" do QR Code (GS ( k pL pH 49 80 48 dados) na posição dada: o
// tamanho declarado em pL/pH e os dados que ele cobre.
struct Guarda {
    int declarado = -1;
    QByteArray dados;
};

std::vector<Guarda> comandosDeGuarda(const QByteArray& bytes)
{
    std::vector<Guarda> achados;
    for (qsizetype i = bytes.indexOf(GuardaQrCode); i >= 0;
         i = bytes.indexOf(GuardaQrCode, i + 1)) {
        if (i + 8 > bytes.size() || bytes[i + 5] != 49 || bytes[i + 6] != 80 || bytes[i + 7] != 48)
            continue;
        Guarda g;
        g.declarado = static_cast<unsigned char>(bytes[i + 3]) +
                      256 * static_cast<unsigned char>(bytes[i + 4]);
        g.dados = bytes.mid(i + 8, g.declarado - 3);
        achados.push_back(g);
    }
    return achados;
}

DocumentoDoDanfe documento(const char* nome)
{
    return LeDocumentoDoDanfe(documentoDeTeste(QString::fromLatin1(nome)));
}

} // namespace

// O conteúdo guardado é exatamente o qrCode do XML, com pL/pH = tamanho + 3, também quando o
// tamanho passa de 255 e pH deixa de ser zero.
TEST(DanfeEscPos, qrCodeGuardadoComOConteudoETamanhoExatos)
{
    DocumentoDoDanfe d = documento("contingencia");
    const QString base = d.qrCode;
    for (int tamanho : {static_cast<int>(base.size()), 252, 253, 256, 600}) {
        d.qrCode = (base + QString(600, u'0')).left(tamanho);
        const QByteArray bytes = DanfeEmEscPos({LinhasDoDanfe(d)});
        const auto guardas = comandosDeGuarda(bytes);
        ASSERT_EQ(guardas.size(), 1u) << tamanho;
        EXPECT_EQ(guardas[0].declarado, tamanho + 3) << tamanho;
        EXPECT_EQ(guardas[0].dados, d.qrCode.toUtf8()) << tamanho;
    }
}

// Modelo 2, módulo entre 3 e 8, correção M, guarda e imprime, nessa ordem.
TEST(DanfeEscPos, sequenciaDoQrCode)
{
    const QByteArray c = ComandoQrCode(QStringLiteral("https://exemplo/qrcode?p=1|2|3"), 5);
    const QByteArray esperado =
        QByteArray("\x1D(k\x04\x00\x31\x41\x32\x00", 9) +
        QByteArray("\x1D(k\x03\x00\x31\x43\x05", 8) + QByteArray("\x1D(k\x03\x00\x31\x45\x31", 8) +
        QByteArray("\x1D(k\x21\x00\x31\x50\x30", 8) + QByteArray("https://exemplo/qrcode?p=1|2|3") +
        QByteArray("\x1D(k\x03\x00\x31\x51\x30", 8);
    EXPECT_EQ(c.left(esperado.size()).toHex(' '), esperado.toHex(' '));
}

TEST(DanfeEscPos, inicializaPaginaDeCodigoECorteEmCadaVia)
{
    const DocumentoDoDanfe d = documento("contingencia");
    const QByteArray bytes = DanfeEmEscPos(ViasComAsLinhasDoDanfe(d, true));
    const QByteArray inicio("\x1B@\x1Bt\x02", 5);
    const QByteArray corte("\x1DV\x42\x03", 4);
    EXPECT_TRUE(bytes.startsWith(inicio));
    EXPECT_EQ(bytes.count(inicio), 2);
    EXPECT_EQ(bytes.count(corte), 2);
    EXPECT_TRUE(bytes.endsWith(corte));
    EXPECT_EQ(comandosDeGuarda(bytes).size(), 2u);
}

// As letras do português na página 850, como a impressora as desenha.
TEST(DanfeEscPos, acentosNaPagina850)
{
    EXPECT_EQ(TextoEmCp850(QStringLiteral("ÇÃÕÁÉÍÓÚÂÊÔÀçãõáéíóúâêôàº")).toHex(' '),
              QByteArray("80 c7 e5 b5 90 d6 e0 e9 b6 d2 e2 b7 87 c6 e4 a0 82 a1 a2 a3 83 88 93 "
                         "85 a7"));
    EXPECT_EQ(TextoEmCp850(QStringLiteral("A – B “C” €")), QByteArray("A - B \"C\" ?"));
}

// Os textos da contingência e da homologação chegam à impressora, e cada linha de texto que vai
// ao papel cabe nas 48 colunas.
TEST(DanfeEscPos, textosDaContingenciaEHomologacaoELarguraDasLinhas)
{
    const DocumentoDoDanfe d = documento("contingencia");
    const QByteArray bytes = DanfeEmEscPos({LinhasDoDanfe(d)});
    for (const QString& t :
         {QStringLiteral("EMITIDA EM CONTINGÊNCIA"), QStringLiteral("Pendente de autorização"),
          QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO -")})
        EXPECT_TRUE(bytes.contains(TextoEmCp850(t))) << t.toStdString();
    // Cada linha impressa: depois do último ESC M n (a fonte) até o LF.
    const QByteArray fonte("\x1BM", 2);
    int linhas = 0;
    for (qsizetype i = bytes.indexOf(fonte); i >= 0; i = bytes.indexOf(fonte, i + 1)) {
        const qsizetype fim = bytes.indexOf('\n', i);
        if (fim < 0)
            break;
        const QByteArray linha = bytes.mid(i + 3, fim - i - 3);
        if (linha.contains('\x1B') || linha.contains('\x1D'))
            continue;
        ++linhas;
        EXPECT_LE(linha.size(), ColunasDoDanfe) << linha.toStdString();
    }
    EXPECT_GT(linhas, 30);
}
