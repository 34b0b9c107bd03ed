// As peças da atualização sem telas: as pastas e os parâmetros do atualizador, a data dos
// arquivos em unidades de dois segundos e as colunas de versão do banco.
#include "BancoTeste.h"
#include "DataArquivo.h"
#include "Error.h"
#include "PastasAtualizacao.h"
#include "Query.h"
#include "VersaoDoBanco.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using teste::ComBanco;

namespace
{

// One parameter row: the server ini path as given and the update folder expected from it, kept as
// UTF-8 literals and converted to QString inside the test.
struct CasoPastas {
    const char* iniServidor;
    const char* pastaAtualizacao;
};

// GoogleTest uses this to name a failing parameter; it prints only the ini path in quotes, so the
// empty case appears as "" rather than as unreadable bytes.
void PrintTo(const CasoPastas& c, std::ostream* os)
{
    *os << '"' << c.iniServidor << '"';
}

class Pastas : public ::testing::TestWithParam<CasoPastas>
{
};

TEST_P(Pastas, AtualizacaoFicaAoLadoDaPastaDoIniDoServidor)
{
    const PastasAtualizacao p =
        DefinePastasAtualizacao("/opt/caixa/tarmelipdv", QString::fromUtf8(GetParam().iniServidor));
    EXPECT_EQ(p.pastaAtualizacao, QString::fromUtf8(GetParam().pastaAtualizacao));
}

// Traced on the first case: the ini lives in Dados, its parent is Sistema, so Update goes into
// Sistema, beside Dados; the UNC case shows backslash separators are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    IniDoServidor, Pastas,
    ::testing::Values(CasoPastas{"/srv/Sistema/Dados/BASE.ini", "/srv/Sistema/Update"},
                      CasoPastas{"\\\\SRV\\Sistema\\Dados\\BASE.ini", "\\\\SRV\\Sistema\\Update"},
                      // o último caractere não conta: a barra do fim não é uma pasta
                      CasoPastas{"/srv/Sistema/Dados/", "/srv/Update"},
                      CasoPastas{"/mnt/loja/tarmeli.ini", "/mnt/Update"},
                      // sem pasta acima da do INI: "Update" na pasta dele
                      CasoPastas{"/BASE.ini", "/Update"},
                      // primeira abertura, sem INI gravado: relativa à pasta corrente
                      CasoPastas{"", "Update"}, CasoPastas{"BASE.ini", "Update"}));

// Only the ini path varies here; the program path is fixed and this assertion reads only
// pastaAtualizacao, so the cases below exercise just how the update folder is derived from the ini
// path.
TEST(PastasDoAtualizador, EspacosDasPastasViramParagrafoEONomeDoProgramaVaiComoEsta)
{
    // Folders with spaces on both sides, to check that the spaces are replaced in the parameter
    // string but not in the plain paths.
    const PastasAtualizacao p =
        DefinePastasAtualizacao("/opt/Caixa 1/tarmelipdv", "/srv/Meu Sistema/Dados/BASE.ini");
    EXPECT_EQ(p.arquivoPrograma, "tarmelipdv");
    EXPECT_EQ(p.nomePrograma(), "tarmelipdv");
    EXPECT_EQ(p.pastaPrograma, "/opt/Caixa 1");
    EXPECT_EQ(p.atualizador(), "/srv/Meu Sistema/Update/tarmeliAtualizador");
    // The copy being downloaded is the updater name with "old" in front, in the same Update
    // folder.
    EXPECT_EQ(p.atualizadorBaixando(), "/srv/Meu Sistema/Update/oldtarmeliAtualizador");
    EXPECT_EQ(p.copiaPublicada(), "/srv/Meu Sistema/Update/tarmelipdv");
    // Each folder has its spaces turned into §, while the program name after @A keeps its space,
    // as the second case checks.
    EXPECT_EQ(p.parametrosAtualizador(),
              QString::fromUtf8("@F1 @M/srv/Meu§Sistema/Update @E/opt/Caixa§1 @Atarmelipdv"));

    const PastasAtualizacao comEspacoNoNome =
        DefinePastasAtualizacao("/opt/caixa/caixa novo", "/srv/a/b.ini");
    // Only the tail is checked because the rest depends on the folders; the space inside the name
    // survives untouched.
    EXPECT_TRUE(comEspacoNoNome.parametrosAtualizador().endsWith(" @Acaixa novo"));
}

class DatasDeArquivo : public ::testing::Test
{
protected:
    // The expected text uses dd/MM/yyyy, which comes from the default locale, so fixing pt_BR
    // keeps the result independent of the machine running the tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Creates an empty file and sets its modification time on a fixed day; uses EXPECT rather than
    // ASSERT because ASSERT macros need a void function.
    QString arquivo(const char* nome, QTime hora)
    {
        const QString caminho = QDir(pasta.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(
            f.setFileTime(QDateTime(QDate(2026, 3, 9), hora), QFileDevice::FileModificationTime));
        return caminho;
    }
    // Deleted with the fixture, so each test starts with an empty folder.
    QTemporaryDir pasta;
};

TEST_F(DatasDeArquivo, TextoComDataCurtaEHoraLongaEmUnidadesDeDoisSegundos)
{
    EXPECT_EQ(DataArquivo(arquivo("a", QTime(10, 41, 6, 900))), "09/03/2026 10:41:06");
    // 10:41:07.010 falls in the same two-second unit as 10:41:06.900, so both print 10:41:06: odd
    // seconds and milliseconds are dropped.
    EXPECT_EQ(DataArquivo(arquivo("b", QTime(10, 41, 7, 10))), "09/03/2026 10:41:06");
    EXPECT_EQ(MomentoDataArquivo("09/03/2026 10:41:06"),
              QDateTime(QDate(2026, 3, 9), QTime(10, 41, 6)));
    // A missing file gives an empty text, and an empty text gives an invalid moment.
    EXPECT_TRUE(DataArquivo(QDir(pasta.path()).filePath("nao-existe")).isEmpty());
    EXPECT_FALSE(MomentoDataArquivo(QString()).isValid());
}

TEST_F(DatasDeArquivo, CopiasNaMesmaUnidadeDeDoisSegundosSaoAMesmaVersao)
{
    // Round-trips through the text, so comparisons happen at two-second granularity.
    const auto momento = [](const QString& f) { return MomentoDataArquivo(DataArquivo(f)); };
    const QString programa = arquivo("programa", QTime(8, 0, 0, 0));
    // 08:00:01.999 is still the unit starting at 08:00:00; 08:00:02 opens the next unit, and
    // 07:59:59 falls back to 07:59:58.
    EXPECT_EQ(momento(arquivo("mesma", QTime(8, 0, 1, 999))), momento(programa));
    EXPECT_GT(momento(arquivo("nova", QTime(8, 0, 2, 0))), momento(programa));
    EXPECT_LT(momento(arquivo("velha", QTime(7, 59, 59, 0))), momento(programa));
}

// O banco modelo não tem as colunas de versão: a retaguarda as cria, ou o caixa na abertura.
class VersaoBanco : public ComBanco
{
protected:
    // Reads through its own transaction, so it sees only what is committed; an empty result
    // returns a placeholder text that no expected value matches.
    QString valor(const QString& sql)
    {
        fb::Transaction outra(banco);
        fb::Query q(banco, outra);
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QStringLiteral("(nenhuma linha)") : q.field(0).asString();
    }
    int colunasDeVersao()
    {
        // Counts how many of the two version columns exist: 0 for neither, 2 for both.
        return valor("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = "
                     "'TAB_PARAMETRO' and RDB$FIELD_NAME in ('SCRIPT_RODADO', 'VERSAO_ERP')")
            .toInt();
    }
    // O número do formato da tabela: cada alter table cria um novo.
    int formatoDaTabela()
    {
        return valor(
                   "select RDB$FORMAT from RDB$RELATIONS where RDB$RELATION_NAME = 'TAB_PARAMETRO'")
            .toInt();
    }
};

TEST_F(VersaoBanco, CriaAsDuasColunasUmaVezComOsValoresIniciais)
{
    // ASSERT because every later check assumes the template starts without the columns.
    ASSERT_EQ(colunasDeVersao(), 0);
    EXPECT_TRUE(VerificaVersaoBanco(banco, *tr));
    EXPECT_EQ(colunasDeVersao(), 2);
    // o maior script já aplicado (o demo registra os scripts 1 e 2)
    EXPECT_EQ(valor("select script_rodado from tab_parametro"), "2");
    EXPECT_EQ(valor("select VERSAO_ERP from tab_parametro"), "Versao Inicial");

    const int formato = formatoDaTabela();
    // A second run returns false and leaves the format number unchanged, proving no alter table
    // ran and the initial text was not rewritten.
    EXPECT_FALSE(VerificaVersaoBanco(banco, *tr));
    EXPECT_EQ(formatoDaTabela(), formato);
    EXPECT_EQ(valor("select VERSAO_ERP from tab_parametro"), "Versao Inicial");
}

TEST_F(VersaoBanco, SemScriptNoLogOScriptRodadoFicaNulo)
{
    banco.executeImmediate(*tr, "delete from mov_log_atualizacao");
    tr->commit();
    EXPECT_TRUE(VerificaVersaoBanco(banco, *tr));
    // coalesce turns NULL into -1, since valor cannot tell a NULL apart from an empty text.
    EXPECT_EQ(valor("select coalesce(script_rodado, -1) from tab_parametro"), "-1");
}

TEST_F(VersaoBanco, ColunaQueJaExisteNaoECriadaDeNovoNemPerdeOValor)
{
    banco.executeImmediate(*tr, "alter table tab_parametro add script_rodado integer");
    // The alter is committed before the update so the column exists for it; the check still
    // returns true because VERSAO_ERP is missing.
    tr->commit();
    banco.executeImmediate(*tr, "update tab_parametro set script_rodado = 57");
    tr->commit();
    EXPECT_TRUE(VerificaVersaoBanco(banco, *tr));
    EXPECT_EQ(valor("select script_rodado from tab_parametro"), "57");
    EXPECT_EQ(valor("select VERSAO_ERP from tab_parametro"), "Versao Inicial");
}

TEST_F(VersaoBanco, OutroCaixaUsandoATabelaNaoImpedeACriacao)
{
    // A second connection keeps a select on the table open during the change; after it commits,
    // its reused transaction sees the new column with its initial value.
    fb::Database outroCaixa;
    outroCaixa.connect(copia->caminho(), teste::Usuario, teste::Senha);
    fb::Transaction dele(outroCaixa);
    fb::Query parametros(outroCaixa, dele);
    parametros.setSql("select * from tab_parametro");
    parametros.open();

    EXPECT_TRUE(VerificaVersaoBanco(banco, *tr));
    EXPECT_EQ(valor("select VERSAO_ERP from tab_parametro"), "Versao Inicial");
    dele.commit();
    fb::Query depois(outroCaixa, dele);
    depois.setSql("select VERSAO_ERP from tab_parametro");
    depois.open();
    EXPECT_EQ(depois.field(0).asString(), "Versao Inicial");
}

TEST_F(VersaoBanco, UsuarioSemDireitoDeAlterarATabelaRecebeAvisoEONadaMuda)
{
    fb::Database caixa;
    caixa.connect(copia->caminho(), "CAIXA2", "qualquer");
    fb::Transaction trCaixa(caixa);
    try {
        VerificaVersaoBanco(caixa, trCaixa);
        // Reached only if no exception was thrown.
        FAIL() << "o usuário CAIXA2 não é dono do banco";
    } catch (const FalhaVersaoBanco& f) {
        EXPECT_TRUE(f.texto().contains("CAIXA2")) << f.texto().toStdString();
        EXPECT_TRUE(f.texto().contains("SCRIPT_RODADO e VERSAO_ERP")) << f.texto().toStdString();
        EXPECT_TRUE(f.texto().contains("no permission")) << f.texto().toStdString();
    }
    // Checked through the owner's connection: the failed attempt created neither column.
    EXPECT_EQ(colunasDeVersao(), 0);
    // a transação da sessão segue utilizável
    fb::Query q(caixa, trCaixa);
    q.setSql("select count(*) from rdb$database");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

} // namespace
