// O executável de verdade diante de uma cópia publicada diferente: a abertura avisa, entrega ao
// atualizador com as pastas dele e termina sozinha, sem login, com o banco já com as colunas de
// versão. O atualizador é um script que anota os argumentos.
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "JornadaNoX.h"

using namespace teste;

TEST_F(JornadaNoX, CopiaPublicadaDiferenteEntregaAoAtualizadorETermina)
{
    ASSERT_TRUE(QFile::remove(p.marcadorDesenvolvimento()));
    QTemporaryDir rede;
    const QDir r(rede.path());
    r.mkpath("Dados");
    r.mkpath("Update");
    const QString iniServidor = r.filePath("Dados/tarmeli.ini");
    ASSERT_TRUE(QFile::copy(p.iniServidor(), iniServidor));
    p.iniLocal().gravaNomeArquivoIniServidor(iniServidor);
    const QString anotacoes = r.filePath("argumentos.txt");
    {
        QFile atualizador(r.filePath("Update/tarmeliAtualizador"));
        ASSERT_TRUE(atualizador.open(QIODevice::WriteOnly));
        atualizador.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                .arg(anotacoes)
                .toUtf8());
        atualizador.setPermissions(atualizador.permissions() | QFile::ExeOwner);
        QFile publicada(r.filePath("Update/tarmelipdv"));
        ASSERT_TRUE(publicada.open(QIODevice::WriteOnly));
        ASSERT_TRUE(
            publicada.setFileTime(QFileInfo(p.caminhoExecutavel()).lastModified().addSecs(3600),
                                  QFileDevice::FileModificationTime));
    }

    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString aviso = x.esperaJanela("^Aviso do Sistema$");
    ASSERT_FALSE(aviso.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    EXPECT_TRUE(log().contains("Este aplicativo será atualizado automaticamente"))
        << log().toStdString();
    x.foca(aviso);
    x.tecla("Return");
    ASSERT_TRUE(programa.terminou(10000)) << x.janelas().toStdString();
    EXPECT_TRUE(programa.saiuNormalmente());
    EXPECT_EQ(programa.codigoDeSaida(), 0);
    ASSERT_TRUE(espera([&] { return QFile::exists(anotacoes); }, 10000));
    QFile f(anotacoes);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"@F1", "@M" + r.filePath("Update"), "@E" + p.pastaPrograma(),
                           "@Atarmelipdv"}));
    EXPECT_EQ(valor("select VERSAO_ERP from tab_parametro"), "Versao Inicial");
}
