// O diálogo do banco: qual INI do servidor ele escolhe para o arquivo indicado.
#include "Mensagens.h"
#include "UnLocalIni.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class DialogoBanco : public ::testing::Test
{
protected:
    void cria(const char* nome)
    {
        QFile f(QDir(pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString caminho(const char* nome) { return QDir(pasta.path()).filePath(nome); }

    QTemporaryDir pasta;
    MensagensGravadas mensagens;
    QString escolhido;
    int erro = 0;
    TfrmLocalIni dialogo{mensagens, pasta.path(), escolhido, erro};
};

} // namespace

TEST_F(DialogoBanco, NomeSemAspasUsaOCandidatoB)
{
    cria("LOJA.ini");
    dialogo.fe->setText(caminho("LOJA.FDB"));
    dialogo.bttPesquisarClick();
    EXPECT_EQ(escolhido, caminho("LOJA.ini"));
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_TRUE(mensagens.registros().empty());
}

TEST_F(DialogoBanco, NomeEntreAspasUsaOCandidatoA)
{
    cria("LOJA.ini");
    dialogo.fe->setText("\"" + caminho("LOJA.FDB") + "\"");
    dialogo.bttPesquisarClick();
    EXPECT_EQ(escolhido, caminho("LOJA.ini"));
}

TEST_F(DialogoBanco, SemOIniAvisaComONomeEFicaAberto)
{
    dialogo.fe->setText(caminho("LOJA.FDB"));
    dialogo.bttPesquisarClick();
    EXPECT_TRUE(escolhido.isEmpty());
    ASSERT_EQ(mensagens.registros().size(), 1u);
    EXPECT_EQ(mensagens.registros().at(0).texto,
              QString::fromUtf8("Arquivo de iniciliazação do Banco de Dados não Encontrado !\r\n") +
                  caminho("LOJA.ini") +
                  QString::fromUtf8("\r\nSolicite auxílio do Administrador do Sistema"));
    EXPECT_NE(dialogo.result(), QDialog::Accepted);
}

TEST_F(DialogoBanco, VazioAvisaEFecharDesiste)
{
    dialogo.bttPesquisarClick();
    EXPECT_EQ(mensagens.textos(), QStringList{QString::fromUtf8("Banco de Dados não informado !")});
    dialogo.BitBtn2Click();
    EXPECT_EQ(erro, 10);
    EXPECT_TRUE(escolhido.isEmpty());
}

TEST_F(DialogoBanco, CampoNaoAceitaDigitacao)
{
    EXPECT_TRUE(dialogo.fe->isReadOnly());
}
