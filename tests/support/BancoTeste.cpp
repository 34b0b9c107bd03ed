/*
 * Builds the test databases: a template with schema and demo data is created under a cross-process
 * lock file and published only by renaming a finished file. BancoTemporario copies it into a
 * private temporary folder, ComBanco opens that copy with a work transaction for each test, and
 * the server helpers build the same demo data on an external server.
 */
#include "BancoTeste.h"

#include "DadosDemo.h"
#include "EsquemaBanco.h"
#include "MomentoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <stdexcept>

namespace teste
{

namespace
{

QString pastaModelo()
{
    return QStringLiteral(PDV_DIRETORIO_MODELO);
}

QString nomeModelo()
{
    return QDir(pastaModelo()).filePath(QStringLiteral("tarmeli-modelo.fdb"));
}

void criaModelo()
{
    // cria em arquivo provisório e renomeia: um teste nunca copia um modelo pela metade
    const QString provisorio = nomeModelo() + QStringLiteral(".criando");
    QFile::remove(provisorio);
    CriaBancoComEsquema(provisorio, Usuario, Senha);
    {
        fb::Database b;
        b.connect(provisorio, Usuario, Senha);
        OpcoesDemo opcoes;
        opcoes.hoje = Hoje();
        GeraDadosDemo(b, opcoes);
    }
    if (!QFile::rename(provisorio, nomeModelo()))
        throw std::runtime_error("não foi possível renomear o banco modelo");
}

} // namespace

QString arquivoModelo()
{
    QDir().mkpath(pastaModelo());
    // Fast path without the lock: the rename guarantees that an existing template is complete.
    if (QFileInfo::exists(nomeModelo()))
        return nomeModelo();
    QLockFile trava(QDir(pastaModelo()).filePath(QStringLiteral("modelo.lock")));
    // With a stale time of zero, Qt never treats this lock as stale, so another process cannot
    // take over a slow build.
    trava.setStaleLockTime(0);
    if (!trava.lock())
        throw std::runtime_error("não foi possível travar a pasta do banco modelo");
    // Checked again under the lock, because another process may have created the template while
    // this one waited.
    if (!QFileInfo::exists(nomeModelo()))
        criaModelo();
    return nomeModelo();
}

void recriaModelo()
{
    QDir().mkpath(pastaModelo());
    QLockFile trava(QDir(pastaModelo()).filePath(QStringLiteral("modelo.lock")));
    if (!trava.lock())
        throw std::runtime_error("não foi possível travar a pasta do banco modelo");
    QFile::remove(nomeModelo());
    criaModelo();
}

BancoTemporario::BancoTemporario()
{
    if (!m_pasta.isValid())
        throw std::runtime_error("não foi possível criar a pasta temporária");
    m_caminho = QDir(m_pasta.path()).filePath(QStringLiteral("tarmeli.fdb"));
    if (!QFile::copy(arquivoModelo(), m_caminho))
        throw std::runtime_error("não foi possível copiar o banco modelo");
    // Gives the owner read and write access to the copy, whatever permissions it carried over from
    // the template.
    QFile::setPermissions(m_caminho, QFile::ReadOwner | QFile::WriteOwner);
}

void ComBanco::SetUp()
{
    copia = std::make_unique<BancoTemporario>();
    banco.connect(copia->caminho(), Usuario, Senha);
    tr = std::make_unique<fb::Transaction>(banco);
}

void ComBanco::TearDown()
{
    // The transaction is released before the connection it was opened on is closed.
    tr.reset();
    banco.disconnect();
}

Servidor servidor()
{
    Servidor s;
    // Each environment variable overrides its default only when it is set to a non-empty value.
    if (const QString v = qEnvironmentVariable("PDV_TESTE_SERVIDOR"); !v.isEmpty())
        s.host = v;
    if (const QString v = qEnvironmentVariable("PDV_TESTE_USUARIO"); !v.isEmpty())
        s.usuario = v;
    if (const QString v = qEnvironmentVariable("PDV_TESTE_SENHA"); !v.isEmpty())
        s.senha = v;
    return s;
}

QString CriaBancoDemoNoServidor(const QTemporaryDir& pasta, QDate hoje, const QString& arquivo)
{
    const Servidor s = servidor();
    QFile::setPermissions(pasta.path(), QFileDevice::Permissions(0x7777));
    const QString nome = s.host + u':' + QDir(pasta.path()).filePath(arquivo);
    CriaBancoComEsquema(nome, s.usuario, s.senha);
    fb::Database b;
    b.connect(nome, s.usuario, s.senha);
    OpcoesDemo opcoes;
    opcoes.hoje = hoje;
    GeraDadosDemo(b, opcoes);
    return nome;
}

} // namespace teste
