// O caixa não muda o esquema do banco da retaguarda: o executável de verdade, fora do ambiente de
// desenvolvimento e com o atualizador presente (o caminho que confere a versão do banco), entra
// com o usuário da loja, sem direito de criar objetos, e o banco sai com os mesmos objetos. Os da
// pesquisa de produtos vêm só do passo do administrador, que recusa o usuário do caixa.
#include "JornadaNoX.h"
#include "VersaoDoBanco.h"

#include <QProcess>

using namespace teste;

namespace
{

const QString UsuarioDoCaixa = QStringLiteral("CAIXA_LOJA");

class EsquemaDaRetaguarda : public JornadaNoX
{
protected:
    QStringList lista(const QString& sql)
    {
        fb::Database banco;
        banco.connect(p.banco.caminho(), Usuario, Senha);
        fb::Transaction tr(banco);
        fb::Query q(banco, tr);
        q.setSql(sql);
        QStringList linhas;
        for (q.open(); !q.eof(); q.next())
            linhas << q.field(0).asString().trimmed();
        return linhas;
    }
    // Os objetos do banco que o caixa não pode mudar: tabelas e colunas, índices, gatilhos e
    // procedimentos.
    QStringList esquema()
    {
        return lista(
            "select 'tabela ' || rdb$relation_name from rdb$relations union all "
            "select 'coluna ' || trim(rdb$relation_name) || '.' || rdb$field_name from "
            "rdb$relation_fields union all select 'indice ' || trim(rdb$index_name) || ' ' "
            "|| coalesce(rdb$index_inactive, 0) from rdb$indices union all select "
            "'gatilho ' || rdb$trigger_name from rdb$triggers union all select "
            "'procedimento ' || rdb$procedure_name from rdb$procedures order by 1");
    }
    // O usuário do caixa como numa loja: lê e grava os dados, roda os procedimentos e os
    // geradores, e não é dono de nada.
    void usuarioDaLoja()
    {
        fb::Database banco;
        banco.connect(p.banco.caminho(), Usuario, Senha);
        fb::Transaction tr(banco);
        banco.executeImmediate(tr, QStringLiteral(R"(execute block as
declare nome varchar(63);
begin
  for select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 into :nome do
    execute statement 'grant select, insert, update, delete on ' || nome || ' to %1';
  for select trim(rdb$procedure_name) from rdb$procedures where rdb$system_flag = 0 into :nome do
    execute statement 'grant execute on procedure ' || nome || ' to %1';
  for select trim(rdb$function_name) from rdb$functions where rdb$system_flag = 0 into :nome do
    execute statement 'grant execute on function ' || nome || ' to %1';
  for select trim(rdb$generator_name) from rdb$generators where rdb$system_flag = 0 into :nome do
    execute statement 'grant usage on sequence ' || nome || ' to %1';
end)")
                                       .arg(UsuarioDoCaixa));
        // as colunas de versão, que a retaguarda cria (o caixa só as cria com o dono do banco)
        VerificaVersaoBanco(banco, tr);
        tr.commit();
    }
    // Fora do ambiente de desenvolvimento, com o atualizador e a cópia publicada igual ao
    // programa: a abertura confere a versão do banco e segue para o login.
    void foraDoDesenvolvimento(const QTemporaryDir& rede)
    {
        ASSERT_TRUE(QFile::remove(p.marcadorDesenvolvimento()));
        const QDir r(rede.path());
        r.mkpath("Dados");
        r.mkpath("Update");
        const QString iniServidor = r.filePath("Dados/tarmeli.ini");
        ASSERT_TRUE(QFile::copy(p.iniServidor(), iniServidor));
        p.iniLocal().gravaNomeArquivoIniServidor(iniServidor);
        QFile atualizador(r.filePath("Update/tarmeliAtualizador"));
        ASSERT_TRUE(atualizador.open(QIODevice::WriteOnly));
        atualizador.write("#!/bin/sh\nexit 0\n");
        atualizador.setPermissions(atualizador.permissions() | QFile::ExeOwner);
        QFile publicada(r.filePath("Update/tarmelipdv"));
        ASSERT_TRUE(publicada.open(QIODevice::WriteOnly));
        ASSERT_TRUE(publicada.setFileTime(QFileInfo(p.caminhoExecutavel()).lastModified(),
                                          QFileDevice::FileModificationTime));
    }
    // O passo do administrador, o programa de verdade; devolve o código de saída.
    int passoDoAdministrador(const QString& usuario, const QString& senha, QString& saida)
    {
        QProcess passo;
        passo.setProcessChannelMode(QProcess::MergedChannels);
        passo.start(QStringLiteral(PDV_OBJETOS_PESQUISA),
                    {p.banco.caminho(), "--usuario", usuario, "--senha", senha});
        if (!passo.waitForFinished(120000))
            return -1;
        saida = QString::fromUtf8(passo.readAll());
        return passo.exitStatus() == QProcess::NormalExit ? passo.exitCode() : -1;
    }
};

} // namespace

TEST_F(EsquemaDaRetaguarda, CaixaSemDireitoDeDDLNaoMudaOBancoEOAdministradorCriaAPesquisa)
{
    usuarioDaLoja();
    QTemporaryDir rede;
    foraDoDesenvolvimento(rede);
    const QStringList antes = esquema();
    ASSERT_GT(antes.size(), 100);

    // com o usuário da loja e com o dono do banco: nem um nem outro muda o esquema
    for (const QString& usuario : {UsuarioDoCaixa, Usuario}) {
        SCOPED_TRACE(usuario.toStdString());
        QStringList comUsuario = ambiente;
        comUsuario << "ISC_USER=" + usuario
                   << "ISC_PASSWORD=" + (usuario == Usuario ? Senha : QStringLiteral("x"));
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, comUsuario);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        programa.mandaSinal(SIGTERM);
        ASSERT_TRUE(programa.terminou(10000));
        EXPECT_FALSE(log().contains("ambiente de desenvolvimento")) << log().toStdString();
        EXPECT_FALSE(log().contains("no permission")) << log().toStdString();
        EXPECT_EQ(esquema(), antes);
    }

    // o usuário do caixa não cria os objetos da pesquisa, e o banco fica como estava
    QString saida;
    EXPECT_EQ(passoDoAdministrador(UsuarioDoCaixa, "x", saida), 1) << saida.toStdString();
    EXPECT_TRUE(saida.contains("pdv-objetos-de-pesquisa")) << saida.toStdString();
    EXPECT_EQ(esquema(), antes);
    // o dono do banco os cria: o índice do nome, a tabela e o procedimento das palavras, o
    // gatilho, os dois índices da tabela
    ASSERT_EQ(passoDoAdministrador(Usuario, Senha, saida), 0) << saida.toStdString();
    QStringList novos = esquema();
    for (const QString& objeto : antes)
        novos.removeOne(objeto);
    const QStringList semColunas = novos.filter(QRegularExpression("^(?!coluna )"));
    EXPECT_EQ(semColunas,
              (QStringList{"gatilho CAD_PRODUTO_PALAVRAS", "indice IX_CAD_PRODUTO_NM_PTBR 0",
                           "indice IX_CAD_PRODUTO_PALAVRA 0", "indice UQ_CAD_PRODUTO_PALAVRA 0",
                           "procedimento PALAVRAS_DO_NOME", "tabela CAD_PRODUTO_PALAVRA"}));
    EXPECT_GT(lista("select count(*) from cad_produto_palavra").value(0).toInt(), 50);
}
