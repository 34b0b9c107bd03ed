/*
 * Tests the INI reader and writer inside a temporary folder. Reading an absent file or key returns
 * the default and creates nothing, and writing creates sections and keys with CRLF line endings.
 * Rewriting a key replaces only its line and keeps comments, other sections and the file's own
 * line endings, and a Windows-1252 file stays in that encoding when written back. Section and key
 * lookups ignore case, values are trimmed, and surrounding double quotes are dropped. The Caminhos
 * test checks the file names derived beside an executable path.
 */
#include "ArquivoIni.h"
#include "Caminhos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void escreve(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Gives each test its own temporary folder, and nome() builds paths inside it, so files from one
// test do not reach another.
class ArquivoIniTeste : public ::testing::Test
{
protected:
    QTemporaryDir pasta;
    QString nome(const char* arquivo) { return QDir(pasta.path()).filePath(arquivo); }
};

} // namespace

TEST_F(ArquivoIniTeste, ArquivoOuChaveAusenteLeOPadrao)
{
    const ArquivoIni ini(nome("naoexiste.ini"));
    EXPECT_EQ(ini.readString("Configuracoes", "vendedor", "0"), "0");
    EXPECT_EQ(ini.readInteger("Configuracoes", "impressora", 0), 0);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(nome("naoexiste.ini")));
}

TEST_F(ArquivoIniTeste, EscritaCriaArquivoSecaoEChaveNoFormatoDoWindows)
{
    ArquivoIni ini(nome("novo.INI"));
    ini.writeString("IniServidor", "nomearquivo", "C:\\Dados\\LOJA.ini");
    ini.writeInteger("Configuracoes", "impressora", 38);
    ini.writeString("Configuracoes", "historico", "VENDA = \"À VISTA\"; 100%");
    // A new file lists sections in the order they were first written, with a blank line between
    // them and CRLF on every line, and values are kept verbatim with their quotes, semicolons and
    // percent signs.
    EXPECT_EQ(conteudo(nome("novo.INI")),
              "[IniServidor]\r\nnomearquivo=C:\\Dados\\LOJA.ini\r\n\r\n[Configuracoes]\r\n"
              "impressora=38\r\nhistorico=VENDA = \"À VISTA\"; 100%\r\n");
    // Both the section name and the key name are matched without regard to case.
    EXPECT_EQ(ini.readString("configuracoes", "HISTORICO"), "VENDA = \"À VISTA\"; 100%");
    EXPECT_EQ(ini.readInteger("Configuracoes", "impressora"), 38);
}

TEST_F(ArquivoIniTeste, RegravarChaveTrocaSoALinhaDela)
{
    // Input with LF endings and a leading comment line, to check that both survive a write.
    escreve(nome("a.ini"), "; comentário da retaguarda\n[Database]\nservidor=loja01\npath=/dados/\n"
                           "\n[Outra]\nx=1\n");
    ArquivoIni ini(nome("a.ini"));
    ini.writeString("DATABASE", "Servidor", "loja02");
    ini.writeString("Database", "name", "LOJA.FDB");
    // The rewritten key takes the casing of the new write, the new key goes at the end of its
    // section before the blank line, and the LF endings and the comment are kept.
    EXPECT_EQ(conteudo(nome("a.ini")), "; comentário da retaguarda\n[Database]\nServidor=loja02\n"
                                       "path=/dados/\nname=LOJA.FDB\n\n[Outra]\nx=1\n");
}

TEST_F(ArquivoIniTeste, LeituraComoAsFuncoesDePerfil)
{
    escreve(nome("b.ini"), "[Parametros]\r\n  MensagemAlerta = S  \r\nDiasMensagem=abc\r\n"
                           "UltimoBackup=\"10/12/2026 08:00\"\r\n;Comentado=1\r\n");
    const ArquivoIni ini(nome("b.ini"));
    EXPECT_EQ(ini.readString("Parametros", "MensagemAlerta"), "S");
    EXPECT_EQ(ini.readInteger("Parametros", "DiasMensagem", 7), 7); // não é inteiro: padrão
    // Double quotes around the value are removed on read.
    EXPECT_EQ(ini.readString("Parametros", "UltimoBackup"), "10/12/2026 08:00");
    // A line starting with a semicolon is a comment, not a key.
    EXPECT_FALSE(ini.valueExists("Parametros", "Comentado"));
    EXPECT_TRUE(ini.valueExists("parametros", "diasmensagem"));
}

TEST_F(ArquivoIniTeste, ArquivoWindows1252ContinuaWindows1252)
{
    escreve(nome("c.ini"), "[Configuracoes]\r\nhistorico=VENDA \xC0 VISTA\r\n"); // "À" em 1252
    ArquivoIni ini(nome("c.ini"));
    EXPECT_EQ(ini.readString("Configuracoes", "historico"), "VENDA À VISTA");
    ini.writeString("Configuracoes", "serie", "Ç1");
    EXPECT_EQ(conteudo(nome("c.ini")), "[Configuracoes]\r\nhistorico=VENDA \xC0 VISTA\r\nserie=\xC7"
                                       "1\r\n");
}

TEST_F(ArquivoIniTeste, TextoEmMemoria)
{
    // deTexto parses a string with no file behind it, and LF-only text still yields the key.
    const ArquivoIni ini = ArquivoIni::deTexto("[ECF]\nNumSerie=BE0910\n");
    EXPECT_EQ(ini.readString("ECF", "NumSerie"), "BE0910");
}

TEST(Caminhos, NomesAoLadoDoExecutavel)
{
    // An executable without an extension gets .INI appended and .exe is replaced by .INI; the Exec
    // name prefixes the base name and uses a lowercase .ini.
    EXPECT_EQ(NomeIniLocal("/opt/pdv/tarmelipdv"), "/opt/pdv/tarmelipdv.INI");
    EXPECT_EQ(NomeIniLocal("C:\\PDV\\tarmelipdv.exe"), "C:\\PDV\\tarmelipdv.INI");
    EXPECT_EQ(NomeIniExec("/opt/pdv/tarmelipdv"), "/opt/pdv/Exec-tarmelipdv.ini");
    EXPECT_EQ(PastaComBarra("/opt/pdv/tarmelipdv"), "/opt/pdv/");
}
