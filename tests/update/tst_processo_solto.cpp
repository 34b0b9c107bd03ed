// Os programas que o caixa inicia (o atualizador, o programa novo) nascem sem o bloqueio de
// SIGTERM, SIGINT e SIGHUP com que o caixa lê esses sinais em ordem, e com os sinais no padrão.
#include "Mensagens.h"
#include "ProcessoSolto.h"
#include "VerificacaoAtualizacao.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>

namespace
{

// O caixa de verdade: os três sinais bloqueados e, como o Qt e o cliente do Firebird fazem com
// alguns, SIGPIPE ignorado. Desfeito ao sair.
class SinaisComoNoCaixa
{
public:
    SinaisComoNoCaixa()
    {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGTERM);
        sigaddset(&s, SIGINT);
        sigaddset(&s, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &s, &m_mascara);
        m_pipe = signal(SIGPIPE, SIG_IGN);
    }
    ~SinaisComoNoCaixa()
    {
        pthread_sigmask(SIG_SETMASK, &m_mascara, nullptr);
        signal(SIGPIPE, m_pipe);
    }

private:
    sigset_t m_mascara;
    sighandler_t m_pipe;
};

// A linha "Campo:\t0000..." do /proc/<pid>/status, como número, só com os sinais clássicos (1 a
// 31): os de tempo real que a biblioteca C guarda para si não são do programa.
qulonglong CampoDoStatus(const QString& status, const QString& campo)
{
    const QRegularExpression linha(campo + QStringLiteral(":\\s*([0-9a-f]+)"));
    const QRegularExpressionMatch m = linha.match(status);
    return m.hasMatch() ? (m.captured(1).toULongLong(nullptr, 16) & 0x7fffffffULL) : ~0ULL;
}

QString Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

TEST(ProcessoSolto, FilhoNasceSemSinaisBloqueadosEComOPadraoETerminaComSigterm)
{
    const SinaisComoNoCaixa sinais;
    const qint64 pid = IniciaProcessoSolto(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_GT(pid, 0);
    const QString proc = QStringLiteral("/proc/%1/status").arg(pid);
    // o status pode ainda ser o do caixa entre a criação e o exec
    QDeadlineTimer prazo(5000);
    QString status = Le(proc);
    while (!status.contains(QStringLiteral("Name:\tsleep")) && !prazo.hasExpired()) {
        QThread::msleep(10);
        status = Le(proc);
    }
    ASSERT_TRUE(status.contains(QStringLiteral("Name:\tsleep"))) << status.toStdString();
    EXPECT_EQ(CampoDoStatus(status, QStringLiteral("SigBlk")), 0u) << status.toStdString();
    EXPECT_EQ(CampoDoStatus(status, QStringLiteral("SigIgn")), 0u) << status.toStdString();
    // o desligamento chega ao filho e o termina; ele é recolhido, sem ficar zumbi
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    while (QFile::exists(proc) && !prazo.hasExpired())
        QThread::msleep(10);
    EXPECT_FALSE(QFile::exists(proc));
}

TEST(ProcessoSolto, OAtualizadorIniciadoPelaAtualizacaoTambemNasceSemBloqueio)
{
    const SinaisComoNoCaixa sinais;
    QTemporaryDir pasta;
    const QString saida = QDir(pasta.path()).filePath("sinais.txt");
    const QString programa = QDir(pasta.path()).filePath("AtualizaVersaoCliente");
    {
        QFile script(programa);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\nexec grep -E 'SigBlk|SigIgn' /proc/self/status > %1\n")
                .arg(saida)
                .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    MensagensGravadas mensagens;
    ASSERT_TRUE(IniciaPrograma(programa, QString(), mensagens));
    QDeadlineTimer prazo(5000);
    QString status;
    while (!status.contains(QStringLiteral("SigIgn")) && !prazo.hasExpired()) {
        QThread::msleep(10);
        status = Le(saida);
    }
    EXPECT_EQ(CampoDoStatus(status, QStringLiteral("SigBlk")), 0u) << status.toStdString();
    EXPECT_EQ(CampoDoStatus(status, QStringLiteral("SigIgn")), 0u) << status.toStdString();
    EXPECT_TRUE(mensagens.textos().isEmpty());
}

TEST(ProcessoSolto, ProgramaQueNaoExisteNaoIniciaEAvisa)
{
    EXPECT_EQ(IniciaProcessoSolto(QStringLiteral("/nao/existe/AtualizaVersaoCliente"), {}), -1);
    MensagensGravadas mensagens;
    EXPECT_FALSE(
        IniciaPrograma(QStringLiteral("/nao/existe/AtualizaVersaoCliente"), QString(), mensagens));
    EXPECT_EQ(mensagens.textos().size(), 1);
}
