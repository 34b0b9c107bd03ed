// A tela de abertura: configuração, conexão, login e troca de senha.
#include "ArquivoIni.h"
#include "DriverModal.h"
#include "ProgramaTeste.h"
#include "Query.h"
#include "UnLocalIni.h"
#include "UnSplash.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using teste::ProgramaTeste;

namespace
{

class Abertura : public ::testing::Test
{
protected:
    void abre()
    {
        splash = std::make_unique<TfrmSplash>(p.caminhoExecutavel(), p.caixa->conexao,
                                              p.caixa->sessao, p.mensagens, p.fim, p.relogio);
        splash->FormShow();
    }
    void entra(const char* usuario, const char* senha)
    {
        splash->meUsuario->setText(usuario);
        splash->meSenha->clear();
        QTest::keyClicks(splash->meSenha, senha);
        QTest::keyClick(splash.get(), Qt::Key_Return);
    }
    QString senhaNoBanco(int id)
    {
        fb::Transaction tr(p.caixa->conexao.IBD_Teste);
        fb::Query q(p.caixa->conexao.IBD_Teste, tr);
        q.setSql(QStringLiteral("select ds_senha from sis_usuario where id_usuario = %1").arg(id));
        q.open();
        return q.field(0).asString();
    }

    ProgramaTeste p;
    std::unique_ptr<TfrmSplash> splash;
};

} // namespace

TEST_F(Abertura, ConectaPeloIniDoServidorELeAEmpresa)
{
    abre();
    EXPECT_TRUE(p.caixa->conexao.IBD_Teste.connected());
    EXPECT_EQ(splash->windowTitle(), "Tarmeli PDV");
    EXPECT_EQ(p.caixa->sessao.RazaoSocial,
              QString::fromUtf8("TARMELI COMÉRCIO DE UTILIDADES LTDA"));
    EXPECT_EQ(splash->sb->text(),
              QString::fromUtf8("Identificação do Usuário para Entrar no Sistema"));
    EXPECT_FALSE(splash->meUsuario->isHidden());
    EXPECT_TRUE(splash->bttEntrar->isEnabled());
    EXPECT_TRUE(splash->lblVersao->text().startsWith(QString::fromUtf8("Atualização: ")));
    EXPECT_TRUE(p.mensagens.registros().empty());
}

TEST_F(Abertura, LoginComSenhaDigitadaEmMaiusculas)
{
    abre();
    entra("admin", "ADMIN"); // o campo da senha põe tudo em minúsculas
    EXPECT_EQ(splash->meSenha->text(), "admin");
    EXPECT_EQ(splash->result(), QDialog::Accepted);
    EXPECT_EQ(p.caixa->sessao.codusuario, 1);
    EXPECT_EQ(p.caixa->sessao.grupousuario, 1);
    EXPECT_EQ(p.caixa->sessao.loginusuario, "admin");
    EXPECT_FALSE(p.fim.pedido());
}

TEST_F(Abertura, SenhaVaziaSoEntraQuemNaoTemSenha)
{
    abre();
    entra("admin", "");
    EXPECT_EQ(p.mensagens.textos(), QStringList{QString::fromUtf8("Usuário ou Senha incorreta !")});
    entra("estagiario", "x");
    EXPECT_EQ(p.mensagens.registros().size(), 2u);
    entra("estagiario", "");
    EXPECT_EQ(splash->result(), QDialog::Accepted);
    EXPECT_EQ(p.caixa->sessao.codusuario, 5);
}

TEST_F(Abertura, AspasDigitadasNaoMudamOComando)
{
    abre();
    entra("x' or '1'='1", "x' or '1'='1");
    EXPECT_NE(splash->result(), QDialog::Accepted);
    EXPECT_EQ(p.caixa->sessao.codusuario, 0);
    EXPECT_EQ(p.mensagens.textos(), QStringList{QString::fromUtf8("Usuário ou Senha incorreta !")});
}

TEST_F(Abertura, QuartaFalhaEncerraMisturandoLoginETrocaDeSenha)
{
    abre();
    entra("admin", "errada");
    splash->meUsuario->clear();
    splash->btnAlterarSenha->click(); // "Informe o Usuário!"
    splash->meUsuario->setText("ninguem");
    splash->meSenha->setText("x");
    splash->btnAlterarSenha->click(); // "Usuário incorreto!"
    EXPECT_FALSE(p.fim.pedido());     // três falhas ainda não encerram
    entra("caixa", "999");
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_EQ(p.mensagens.textos(),
              QStringList({QString::fromUtf8("Usuário ou Senha incorreta !"),
                           QString::fromUtf8("Informe o Usuário!"),
                           QString::fromUtf8("Usuário incorreto!"),
                           QString::fromUtf8("Usuário ou Senha incorreta !")}));
}

TEST_F(Abertura, TrocaDeSenhaEEntradaSemNovoLogin)
{
    abre();
    splash->meUsuario->setText("caixa");
    QTest::keyClicks(splash->meSenha, "123");
    splash->btnAlterarSenha->click();
    EXPECT_TRUE(splash->AlterarSenha);
    EXPECT_EQ(splash->height(), TfrmSplash::AlturaTrocaSenha);
    EXPECT_EQ(splash->bttEntrar->text(), "Confirmar");
    EXPECT_FALSE(splash->mskNovaSenha->isHidden());
    EXPECT_TRUE(splash->btnAlterarSenha->isHidden());

    QTest::keyClick(splash.get(), Qt::Key_Return);
    EXPECT_EQ(ultima(p.mensagens.textos()), "Informe a Nova Senha");
    QTest::keyClicks(splash->mskNovaSenha, "NovaSenha");
    QTest::keyClick(splash.get(), Qt::Key_Return);
    EXPECT_EQ(ultima(p.mensagens.textos()), "Confirme a senha");
    QTest::keyClicks(splash->mskConfirmaSenha, "Outra");
    QTest::keyClick(splash.get(), Qt::Key_Return);
    EXPECT_EQ(ultima(p.mensagens.textos()), QString::fromUtf8("As senhas não conferem"));
    splash->mskConfirmaSenha->setText("NovaSenha");
    QTest::keyClick(splash.get(), Qt::Key_Return);
    EXPECT_EQ(splash->result(), QDialog::Accepted);
    EXPECT_EQ(p.caixa->sessao.codusuario, 2);
    EXPECT_EQ(senhaNoBanco(2), "NovaSenha"); // guardada como digitada
}

TEST_F(Abertura, CancelarVoltaAoModoNormal)
{
    abre();
    splash->meUsuario->setText("caixa");
    splash->meSenha->setText("123");
    splash->btnAlterarSenha->click();
    splash->mskNovaSenha->setText("abc");
    splash->btnCancelar->click();
    EXPECT_EQ(splash->height(), TfrmSplash::AlturaNormal);
    EXPECT_TRUE(splash->mskNovaSenha->text().isEmpty());
    EXPECT_TRUE(splash->mskNovaSenha->isHidden());
    EXPECT_EQ(splash->bttEntrar->text(), "Entrar");
    EXPECT_FALSE(splash->btnAlterarSenha->isHidden());
}

TEST_F(Abertura, SairDesconectaEEncerra)
{
    abre();
    QTest::keyClick(splash.get(), Qt::Key_Escape);
    EXPECT_FALSE(p.caixa->conexao.IBD_Teste.connected());
    EXPECT_TRUE(p.fim.pedido());
}

TEST(AberturaSemConfiguracao, DialogoDoBancoGravaOIniDoServidorEscolhido)
{
    ProgramaTeste p(ProgramaTeste::SemIniServidor);
    p.mensagens.respondeArquivo(QDir(p.banco.pasta()).filePath("tarmeli.fdb"));
    TfrmSplash splash(p.caminhoExecutavel(), p.caixa->conexao, p.caixa->sessao, p.mensagens, p.fim,
                      p.relogio);
    DriverModal driver;
    driver.depois([](QWidget* janela) {
        auto* d = qobject_cast<TfrmLocalIni*>(janela);
        ASSERT_NE(d, nullptr);
        d->feProcurar->click();
        d->bttPesquisar->click();
    });
    splash.FormShow();
    EXPECT_TRUE(p.caixa->conexao.IBD_Teste.connected());
    EXPECT_EQ(p.caixa->sessao.localarquivoiniteste, p.iniServidor());
    EXPECT_EQ(p.iniLocal().nomeArquivoIniServidor(), p.iniServidor());
}

TEST(AberturaSemConfiguracao, FecharODialogoEncerraOPrograma)
{
    ProgramaTeste p(ProgramaTeste::SemIniServidor);
    TfrmSplash splash(p.caminhoExecutavel(), p.caixa->conexao, p.caixa->sessao, p.mensagens, p.fim,
                      p.relogio);
    DriverModal driver;
    driver.depois([](QWidget* janela) { qobject_cast<TfrmLocalIni*>(janela)->BitBtn2->click(); });
    splash.FormShow();
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_EQ(splash.erroconexao, 10);
    EXPECT_FALSE(p.caixa->conexao.IBD_Teste.connected());
}

TEST(AberturaSemConfiguracao, CaminhoErradoNoIniDoServidorDaErroEEncerra)
{
    ProgramaTeste p;
    ArquivoIni(p.iniServidor()).writeString("Database", "path", "/nao/existe/");
    TfrmSplash splash(p.caminhoExecutavel(), p.caixa->conexao, p.caixa->sessao, p.mensagens, p.fim,
                      p.relogio);
    splash.FormShow();
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_EQ(splash.erroconexao, 10);
    ASSERT_EQ(p.mensagens.registros().size(), 1u);
    EXPECT_EQ(
        p.mensagens.registros().at(0).texto,
        QString::fromUtf8("Dados do arquivo de inicialização incorreto ou servidor inativo..."));
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Erro);
}

TEST(AberturaSemConfiguracao, ServidorForaDoArDaOMesmoErro)
{
    ProgramaTeste p;
    ArquivoIni(p.iniServidor()).writeString("Database", "servidor", "127.0.0.1/3999");
    TfrmSplash splash(p.caminhoExecutavel(), p.caixa->conexao, p.caixa->sessao, p.mensagens, p.fim,
                      p.relogio);
    splash.FormShow();
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8(
                  "Dados do arquivo de inicialização incorreto ou servidor inativo...")});
}

TEST(AberturaSemConfiguracao, AvisoDeBackupAntigo)
{
    ProgramaTeste p;
    ArquivoIni ib(QDir(p.pastaPrograma()).filePath("IBUtil.INI"));
    ib.writeString("Parametros", "MensagemAlerta", "S");
    ib.writeString("Parametros", "DiasMensagem", "7");
    ib.writeString("Parametros", "UltimoBackup", "01/12/2026 23:00");
    TfrmSplash splash(p.caminhoExecutavel(), p.caixa->conexao, p.caixa->sessao, p.mensagens, p.fim,
                      p.relogio);
    splash.FormShow();
    ASSERT_FALSE(p.mensagens.registros().empty());
    EXPECT_EQ(
        p.mensagens.registros().at(0).texto,
        QString::fromUtf8("ATENÇÃO: O Backup da Base de dados não está atualizado há 11 dias"));
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Informacao);
    EXPECT_TRUE(p.caixa->conexao.IBD_Teste.connected());
}

TEST(AberturaSemConfiguracao, BancoSemUsuariosDeIdPositivoEntraPeloUltimo)
{
    ProgramaTeste p;
    {
        fb::Database b;
        b.connect(p.banco.caminho(), teste::Usuario, teste::Senha);
        fb::Transaction tr(b);
        b.executeImmediate(tr, "delete from sis_usuario");
        b.executeImmediate(tr, "insert into sis_usuario (id_usuario, id_gr_usuario, nm_acesso, "
                               "nm_usuario, ds_senha) values (0, 9, 'unico', 'UNICO', 'segredo')");
        tr.commit();
    }
    TfrmSplash splash(p.caminhoExecutavel(), p.caixa->conexao, p.caixa->sessao, p.mensagens, p.fim,
                      p.relogio);
    splash.FormShow();
    EXPECT_TRUE(splash.meUsuario->isHidden());
    EXPECT_EQ(splash.meUsuario->text(), "UNICO");
    EXPECT_EQ(p.caixa->sessao.grupousuario, 9);
    EXPECT_EQ(splash.sb->text(), QString::fromUtf8("Selecione a opção desejada"));
}
