// O log ao lado do executável: linhas com categoria e lugar, tamanho limitado, e as falhas que
// um caminho engole ou que a guarda de uma tecla mostra ficam escritas com onde aconteceram.
#include "ArquivoDeLog.h"
#include "Guarda.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

QString conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(ArquivoDeLog, FalhaEngolidaEGuardaDizemOndeEOQue)
{
    QTemporaryDir pasta;
    const QString caminho = ArquivoDeLog::doExecutavel(QDir(pasta.path()).filePath("tarmelipdv"));
    EXPECT_TRUE(caminho.endsWith("/tarmelipdv.log"));
    {
        const ArquivoDeLog log(caminho);
        try {
            throw std::runtime_error("conexão perdida");
        } catch (...) {
            RegistraFalhaEngolida("o fechamento seguiu");
        }
        MensagensGravadas mensagens;
        Guarda(mensagens, [] { throw ParadaSilenciosa(); });
        Guarda(mensagens, [] { throw std::runtime_error("tabela travada"); });
        EXPECT_EQ(mensagens.textos(), QStringList{"tabela travada"});
    }
    const QString texto = conteudo(caminho);
    EXPECT_TRUE(texto.contains("aviso tarmelipdv: falha engolida em tst_arquivo_de_log.cpp:"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("(o fechamento seguiu): conexão perdida")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("info tarmelipdv: parada silenciosa em tst_arquivo_de_log.cpp:"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("erro mostrado ao operador em tst_arquivo_de_log.cpp:"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(": tabela travada")) << texto.toStdString();
}

TEST(ArquivoDeLog, PassandoDoLimiteOArquivoVelhoViraPontoUm)
{
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath("tarmelipdv.log");
    {
        const ArquivoDeLog log(caminho, 1000);
        for (int i = 0; i < 100; ++i)
            qCWarning(lcCaixa) << "linha" << i << QString(40, u'x');
    }
    const qint64 tamanho = QFileInfo(caminho).size();
    EXPECT_GT(tamanho, 0);
    EXPECT_LT(tamanho, 1000 + 200); // no máximo o limite e a linha que o passou
    EXPECT_TRUE(QFileInfo::exists(caminho + ".1"));
    EXPECT_FALSE(QFileInfo::exists(caminho + ".2"));
    EXPECT_TRUE(conteudo(caminho).contains("linha 99"));
}
