// A atualização na abertura, pela tela de abertura de verdade: uma rede de mentira numa pasta
// temporária (o INI do servidor em "Sistema/Dados", a pasta "Sistema/Update" com a cópia
// publicada e o atualizador), um servidor HTTP local de onde o atualizador é baixado e
// atualizadores de mentira (scripts que anotam os argumentos com que foram chamados).
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "ProgramaTeste.h"
#include "ServidorHttpTeste.h"
#include "UnSplash.h"
#include "VerificacaoAtualizacao.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using teste::ProgramaTeste;
using teste::ServidorHttpTeste;

namespace
{

// Path on the local HTTP server where the updater is fetched; the %20 stays encoded, and the tests
// compare it with the paths the server recorded.
const QString CaminhoAtualizador =
    QStringLiteral("/update/Atualizacao/tarmeli%20Empresa/tarmeliAtualizador");
// The warning expected whenever the published copy differs from the installed program.
const QString AvisoAtualiza = QStringLiteral(
    "Este aplicativo será atualizado automaticamente com uma nova versão que existe no servidor.");
// The message expected when the updater cannot be downloaded, whatever the failure.
const QString AvisoDownload = QStringLiteral(
    "Não foi possível baixar o aplicativo para atualização inicial do seu sistema. Tente "
    "novamente mais tarde ou entre em contato com o suporte técnico da tarmeli.");
// a hora do executável instalado (par: nenhum arredondamento de dois segundos)
const QDateTime HoraDoPrograma(QDate(2026, 1, 5), QTime(8, 0, 0));

// The modification time is set after writing, because the write itself would change it. The
// ASSERTs only return from this helper, so the calling test keeps running after a failure.
void criaArquivo(const QString& caminho, const QDateTime& hora, const QByteArray& conteudo = {})
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(conteudo);
    ASSERT_TRUE(f.setFileTime(hora, QFileDevice::FileModificationTime));
}

// Um programa de mentira que anota seus argumentos, um por linha, no arquivo dado.
QByteArray scriptQueAnota(const QString& anotacoes)
{
    // The script writes to a .tmp file and renames it, so esperaAnotacoes, which waits for the
    // final name, never reads a half-written list. The single quotes keep the space in the network
    // folder intact.
    return QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp' "
                          "&& mv '%1.tmp' '%1'\n")
        .arg(anotacoes)
        .toUtf8();
}

// Each test gets a fake network folder with the server INI under Sistema/Dados, a local INI
// pointing to it, an installed executable at a fixed time, and a desktop folder redirected through
// XDG.
class AberturaComAtualizacao : public ::testing::Test
{
protected:
    AberturaComAtualizacao()
    {
        // Without the marker, the opening screen does run the update check; the constructor of
        // ProgramaTeste always creates it.
        QFile::remove(p.marcadorDesenvolvimento());
        const QDir r(rede.path());
        r.mkpath("Sistema/Dados");
        r.mkpath("Mesa");
        iniServidor = r.filePath("Sistema/Dados/tarmeli.ini");
        // The till now reads this copy, and the update folder is expected beside it, as
        // Sistema/Update, in the first test.
        QFile::copy(p.iniServidor(), iniServidor);
        p.iniLocal().gravaNomeArquivoIniServidor(iniServidor);
        ArquivoIni(NomeIniLocal(p.caminhoExecutavel()))
            .writeString("Atualizacao", "EnderecoAtualizador", http.endereco(CaminhoAtualizador));
        // Only the time matters: it is compared with the time of the published copy.
        criaArquivo(p.caminhoExecutavel(), HoraDoPrograma);
        // a área de trabalho do usuário, pelo arquivo de pastas do XDG
        QFile dirs(QDir(config.path()).filePath("user-dirs.dirs"));
        // The user-dirs file makes the desktop the Mesa folder, so shortcuts land inside the
        // temporary network folder.
        dirs.open(QIODevice::WriteOnly);
        dirs.write(QStringLiteral("XDG_DESKTOP_DIR=\"%1\"\n").arg(mesa()).toUtf8());
        dirs.close();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    ~AberturaComAtualizacao() override
    {
        // The opening screen goes before the environment variable is removed.
        splash.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString pastaAtualizacao() const { return QDir(rede.path()).filePath("Sistema/Update"); }
    QString mesa() const { return QDir(rede.path()).filePath("Mesa"); }
    QString atualizador() const { return pastaAtualizacao() + "/tarmeliAtualizador"; }
    QString anotacoes(const char* nome) const { return QDir(rede.path()).filePath(nome); }

    // A cópia publicada na pasta de atualização, tantos segundos depois do programa instalado.
    void publica(int segundos)
    {
        QDir().mkpath(pastaAtualizacao());
        // The published copy is empty; only its modification time relative to HoraDoPrograma
        // decides the update.
        criaArquivo(pastaAtualizacao() + "/tarmelipdv", HoraDoPrograma.addSecs(segundos));
    }
    void instalaAtualizador()
    {
        QDir().mkpath(pastaAtualizacao());
        // The installed updater is the recording script, made executable so the opening screen can
        // start it.
        criaArquivo(atualizador(), HoraDoPrograma, scriptQueAnota(anotacoes("atualizador.txt")));
        QFile::setPermissions(atualizador(), QFile::permissions(atualizador()) | QFile::ExeOwner);
    }
    void abre()
    {
        // Uses the current p.caixa each time, so a second call after novoCaixa opens with a fresh,
        // disconnected till.
        splash = std::make_unique<TfrmSplash>(p.caminhoExecutavel(), p.caixa->conexao,
                                              p.caixa->sessao, p.mensagens, p.fim, p.relogio);
        splash->FormShow();
    }
    // Os argumentos anotados pelo programa de mentira, esperando que ele rode (até 10 s).
    QStringList esperaAnotacoes(const QString& arquivo)
    {
        // qWait keeps the event loop running while polling every 20 ms; after 10 s without the
        // file, a single marker line makes the comparison fail readably.
        QDeadlineTimer prazo(10000);
        while (!QFile::exists(arquivo) && !prazo.hasExpired())
            QTest::qWait(20);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("(o programa não rodou)")};
        // SkipEmptyParts drops the empty piece after the last newline, so a run with no arguments
        // gives an empty list.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool loginPronto() const
    {
        // Ready means no end was requested, the user field is shown and the Enter button is
        // enabled.
        return !p.fim.pedido() && !splash->meUsuario->isHidden() && splash->bttEntrar->isEnabled();
    }
    bool bancoComColunasDeVersao()
    {
        // count(*) comes back as text, so the column exists exactly when the value is "1".
        return p.valor("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                       "'TAB_PARAMETRO' and RDB$FIELD_NAME = 'VERSAO_ERP'") == "1";
    }

    ProgramaTeste p;
    ServidorHttpTeste http;
    // The space tests the quoting of paths passed to the updater and written into the scripts.
    QTemporaryDir rede{QDir::tempPath() + "/pdv rede-XXXXXX"}; // um espaço no caminho
    QTemporaryDir config;
    QString iniServidor;
    std::unique_ptr<TfrmSplash> splash;
};

TEST_F(AberturaComAtualizacao, CopiaPublicadaIgualSegueParaOLoginComAsColunasDeVersaoNoBanco)
{
    instalaAtualizador();
    // One second later falls in the same two-second unit as HoraDoPrograma, so no update happens
    // and no download is tried.
    publica(1); // a mesma unidade de dois segundos
    abre();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << ultima(p.mensagens.textos()).toStdString();
    EXPECT_TRUE(loginPronto());
    EXPECT_TRUE(bancoComColunasDeVersao());
    EXPECT_EQ(p.valor("select VERSAO_ERP from tab_parametro"), "Versao Inicial");
    EXPECT_TRUE(http.caminhos().isEmpty());
    EXPECT_EQ(splash->pastasAtualizacao().pastaAtualizacao, pastaAtualizacao());
}

class CopiaDiferente : public AberturaComAtualizacao, public ::testing::WithParamInterface<int>
{
};

// Parameters 10, -10 and 2: newer, older, and the smallest difference that leaves the two-second
// unit.
TEST_P(CopiaDiferente, EntregaAoAtualizadorComAsPastasDaLinhaDeComandoEEncerra)
{
    instalaAtualizador();
    publica(GetParam());
    abre();
    ASSERT_EQ(p.mensagens.textos(), QStringList{AvisoAtualiza});
    EXPECT_EQ(p.mensagens.registros().back().icone, Mensagens::Icone::Aviso);
    EXPECT_TRUE(p.fim.pedido());
    // On the updater's command line each space of the path is replaced by the § character.
    const QString redeNaLinha = QString(rede.path()).replace(u' ', QChar(0x00A7));
    // Expected arguments in order: @F1, @M with the update folder, @E with the program folder, @A
    // with the program name.
    EXPECT_EQ(esperaAnotacoes(anotacoes("atualizador.txt")),
              (QStringList{"@F1", "@M" + redeNaLinha + "/Sistema/Update", "@E" + p.pastaPrograma(),
                           "@Atarmelipdv"}));
}

// mais nova ou mais velha: qualquer diferença atualiza
INSTANTIATE_TEST_SUITE_P(Segundos, CopiaDiferente, ::testing::Values(10, -10, 2));

TEST_F(AberturaComAtualizacao, AtualizadorQueFaltaEBaixadoExecutavelERoda)
{
    // No updater is installed, so it must be downloaded; the served body is a recording script,
    // which proves the downloaded file was made executable and run.
    http.responde(200, scriptQueAnota(anotacoes("baixado.txt")));
    publica(60);
    abre();
    EXPECT_EQ(http.caminhos(), QStringList{CaminhoAtualizador});
    ASSERT_TRUE(QFile::exists(atualizador()));
    EXPECT_TRUE(QFile::permissions(atualizador()) & QFile::ExeOwner);
    EXPECT_FALSE(QFile::exists(pastaAtualizacao() + "/oldtarmeliAtualizador"));
    EXPECT_EQ(p.mensagens.textos(), QStringList{AvisoAtualiza});
    // value(0) gives an empty string if the list is empty, instead of failing on a missing
    // element.
    EXPECT_EQ(esperaAnotacoes(anotacoes("baixado.txt")).value(0), "@F1");
    EXPECT_TRUE(p.fim.pedido());
}

enum class Falha { Truncado, NaoAchado, Recusado };

class DownloadQueFalha : public AberturaComAtualizacao, public ::testing::WithParamInterface<Falha>
{
};

TEST_P(DownloadQueFalha, NaoRodaNadaNemExaminaOBancoEEncerra)
{
    const QByteArray script = scriptQueAnota(anotacoes("baixado.txt"));
    switch (GetParam()) {
    case Falha::Truncado:
        // Content-Length announces the whole script but only half is sent before the connection
        // closes.
        http.responde(200, script, script.size() / 2);
        break;
    case Falha::NaoAchado:
        http.responde(404, "nada aqui");
        break;
    case Falha::Recusado:
        // Closing the listener makes the connection be refused.
        http.fecha();
        break;
    }
    publica(60);
    abre();
    ASSERT_EQ(p.mensagens.textos(), QStringList{AvisoDownload});
    EXPECT_EQ(p.mensagens.registros().back().icone, Mensagens::Icone::Nenhum);
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_FALSE(QFile::exists(atualizador()));
    EXPECT_FALSE(QFile::exists(pastaAtualizacao() + "/oldtarmeliAtualizador"));
    // The version columns were not created, so the database was not touched after the failed
    // download.
    EXPECT_FALSE(bancoComColunasDeVersao());
    EXPECT_FALSE(QFile::exists(anotacoes("baixado.txt")));
}

INSTANTIATE_TEST_SUITE_P(Download, DownloadQueFalha,
                         ::testing::Values(Falha::Truncado, Falha::NaoAchado, Falha::Recusado));

TEST_F(AberturaComAtualizacao, MarcadorDeDesenvolvimentoPulaTudo)
{
    // Recreates the marker the fixture removed.
    QFile marcador(QDir(p.pastaPrograma()).filePath("DebugarAmbiente.tmp"));
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    abre(); // sem atualizador, sem cópia publicada
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << ultima(p.mensagens.textos()).toStdString();
    EXPECT_TRUE(loginPronto());
    // With the marker, nothing creates the update folder.
    EXPECT_FALSE(QDir(pastaAtualizacao()).exists());
    EXPECT_TRUE(http.caminhos().isEmpty());
    EXPECT_FALSE(bancoComColunasDeVersao());
}

TEST_F(AberturaComAtualizacao, CopiaPublicadaAusenteAvisaEEncerra)
{
    instalaAtualizador();
    abre();
    // The expected message joins its two sentences with a carriage return.
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{"Falha na atualização do aplicativo. Não foi encontrado o arquivo "
                          "tarmelipdv na pasta " +
                          pastaAtualizacao() + ".\rO Sistema será finalizado."});
    EXPECT_EQ(p.mensagens.registros().back().icone, Mensagens::Icone::Aviso);
    EXPECT_TRUE(p.fim.pedido());
}

TEST_F(AberturaComAtualizacao, UsuarioDoBancoSemDireitoDeAlterarEAvisadoEOCaixaAbre)
{
    {
        // A separate owner connection grants CAIXA2 only select on the two tables, so it can read
        // but cannot add columns.
        fb::Database dono; // o caixa ainda não conectou
        dono.connect(p.banco.caminho(), teste::Usuario, teste::Senha);
        fb::Transaction tr(dono);
        for (const char* tabela : {"TAB_PARAMETRO", "SIS_USUARIO"})
            dono.executeImmediate(tr, QStringLiteral("grant select on %1 to CAIXA2").arg(tabela));
        tr.commit();
    }
    // The opening screen connects as CAIXA2 through ISC_USER; the variable is removed right after
    // the opening.
    qputenv("ISC_USER", "CAIXA2");
    instalaAtualizador();
    // Same time as the program: no update, so the opening goes on to the database column check.
    publica(0);
    abre();
    qunsetenv("ISC_USER");
    ASSERT_EQ(p.mensagens.textos().size(), 1);
    EXPECT_EQ(p.mensagens.registros().back().icone, Mensagens::Icone::Erro);
    EXPECT_TRUE(p.mensagens.textos().first().startsWith(
        "O banco de dados não tem as colunas SCRIPT_RODADO e VERSAO_ERP da tabela TAB_PARAMETRO, "
        "e o usuário do banco CAIXA2 não pôde criá-las."));
    // Despite the error message the login stays available.
    EXPECT_TRUE(loginPronto());
    EXPECT_FALSE(bancoComColunasDeVersao());
}

TEST_F(AberturaComAtualizacao, InstalacaoAnunciadaCriaOAtalhoNaAreaDeTrabalhoUmaVez)
{
    instalaAtualizador();
    publica(0);
    // An Exec INI plus an Exec copy beside the program announce an installation; the master folder
    // in it does not exist.
    const QString iniExec = QDir(p.pastaPrograma()).filePath("Exec-tarmelipdv.ini");
    const QString copiaExec = QDir(p.pastaPrograma()).filePath("Exec-tarmelipdv");
    criaArquivo(iniExec, HoraDoPrograma, "[configuracao]\r\npastamestre=/nao/existe\r\n");
    criaArquivo(copiaExec, HoraDoPrograma);
    abre();
    EXPECT_TRUE(loginPronto());
    const QString atalho = QDir(mesa()).filePath("Novo tarmelipdv.desktop");
    QFile f(atalho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains("Exec=\"" + p.caminhoExecutavel() + "\"\n")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Name=tarmelipdv\n"));
    EXPECT_TRUE(QFile::permissions(atalho) & QFile::ExeOwner);
    // Both announcement files are removed once handled, which is what keeps the second opening
    // from creating the shortcut again.
    EXPECT_FALSE(QFile::exists(iniExec));
    EXPECT_FALSE(QFile::exists(copiaExec));
    EXPECT_EQ(QDir(pastaAtualizacao()).entryList(QDir::Files),
              (QStringList{"tarmeliAtualizador", "tarmelipdv"})); // nada copiado da pasta mestre

    ASSERT_TRUE(QFile::remove(atalho));
    // A fresh till for the second opening, as at the next start of the program.
    p.novoCaixa();
    abre();
    EXPECT_TRUE(loginPronto());
    EXPECT_FALSE(QFile::exists(atalho));
}

TEST_F(AberturaComAtualizacao, RetaguardaCopiaDaPastaMestreSoOsProgramasQueFaltam)
{
    // A master folder with two executables and a non-executable text file.
    const QDir mestre(QDir(rede.path()).filePath("Mestre"));
    QDir().mkpath(mestre.path());
    QDir().mkpath(pastaAtualizacao());
    for (const char* nome : {"tarmeliEmpresa", "tarmeliRelatorios", "leiame.txt"})
        criaArquivo(mestre.filePath(nome), HoraDoPrograma, QByteArray("novo ") + nome);
    for (const char* nome : {"tarmeliEmpresa", "tarmeliRelatorios"})
        QFile::setPermissions(mestre.filePath(nome),
                              QFile::permissions(mestre.filePath(nome)) | QFile::ExeOwner);
    // tarmeliEmpresa already exists in the update folder with other content, and is expected to
    // stay as it was.
    criaArquivo(pastaAtualizacao() + "/tarmeliEmpresa", HoraDoPrograma, "o de antes");
    const QString programa = QDir(p.pastaPrograma()).filePath("tarmeliEmpresa");
    criaArquivo(programa, HoraDoPrograma);
    criaArquivo(NomeIniExec(programa), HoraDoPrograma,
                "[configuracao]\r\npastamestre=" + mestre.path().toUtf8() + "\r\n");

    // Calls the Exec handling directly, without the opening screen, for the tarmeliEmpresa
    // program.
    VerificacaoAtualizacao(DefinePastasAtualizacao(programa, iniServidor), QString(), p.mensagens,
                           p.fim)
        .TrataArquivoExec();
    auto conteudo = [this](const char* nome) {
        QFile f(pastaAtualizacao() + "/" + nome);
        // "(ausente)" marks a file that was not copied.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
    };
    EXPECT_EQ(conteudo("tarmeliEmpresa"), "o de antes");
    EXPECT_EQ(conteudo("tarmeliRelatorios"), "novo tarmeliRelatorios");
    // leiame.txt was not made executable, and it is not copied.
    EXPECT_EQ(conteudo("leiame.txt"), "(ausente)");
    EXPECT_FALSE(QFile::exists(NomeIniExec(programa)));
    EXPECT_TRUE(QFile::exists(QDir(mesa()).filePath("Novo tarmeliEmpresa.desktop")));
}

class CopiaDoCliente : public AberturaComAtualizacao, public ::testing::WithParamInterface<int>
{
};

TEST_P(CopiaDoCliente, SoUmaCopiaMaisNovaVaiAoAtualizadorDoCliente)
{
    const int segundos = GetParam();
    // Parameters 1, 4 and -30: only 4 reaches the next two-second unit, so only it counts as
    // newer.
    const bool maisNova = segundos >= 2;
    instalaAtualizador();
    publica(0);
    const QString pastaIni = QDir(rede.path()).filePath("Sistema/Dados/");
    // The client copy sits beside the server INI in Sistema/Dados.
    criaArquivo(pastaIni + "tarmelipdv", HoraDoPrograma.addSecs(segundos));
    // The client updater records its arguments and also writes cliente-rodou, to prove it ran even
    // with no arguments.
    criaArquivo(pastaIni + "AtualizaVersaoCliente", HoraDoPrograma,
                scriptQueAnota(anotacoes("cliente.txt")) + "echo chamado > '" +
                    anotacoes("cliente-rodou").toUtf8() + "'\n");
    QFile::setPermissions(pastaIni + "AtualizaVersaoCliente",
                          QFile::permissions(pastaIni + "AtualizaVersaoCliente") | QFile::ExeOwner);
    abre();
    if (!maisNova) {
        EXPECT_TRUE(loginPronto());
        // When the copy is not newer, no handoff INI is written.
        EXPECT_FALSE(QFile::exists(pastaIni + "AtualizaVersaoCliente.ini"));
        return;
    }
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_TRUE(splash->atualizaprograma);
    EXPECT_TRUE(splash->meUsuario->isHidden());
    // The till disconnects from the database before handing over to the client updater.
    EXPECT_FALSE(p.caixa->conexao.IBD_Teste.connected());
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << ultima(p.mensagens.textos()).toStdString();
    EXPECT_TRUE(esperaAnotacoes(anotacoes("cliente.txt")).isEmpty()); // sem argumentos
    EXPECT_TRUE(QFile::exists(anotacoes("cliente-rodou")));
    // The handoff INI tells the client updater the program folder, with a trailing slash, and the
    // program name.
    const ArquivoIni entrega(pastaIni + "AtualizaVersaoCliente.ini");
    EXPECT_EQ(entrega.readString("Parametros", "Path"), p.pastaPrograma() + "/");
    EXPECT_EQ(entrega.readString("Parametros", "Programa"), "tarmelipdv");
}

// a mesma unidade de dois segundos, alguns segundos mais nova, mais velha
INSTANTIATE_TEST_SUITE_P(Segundos, CopiaDoCliente, ::testing::Values(1, 4, -30));

} // namespace
