#include "ProcessoSolto.h"

#include "ArquivoDeLog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;
#endif

#ifdef Q_OS_UNIX

namespace
{

// O caminho do programa como o QProcess o acharia: com barra, como está; sem, pelo PATH.
QString CaminhoDoPrograma(const QString& programa, const QString& diretorio)
{
    if (programa.contains(u'/'))
        return diretorio.isEmpty() || QFileInfo(programa).isAbsolute()
                   ? programa
                   : QDir(diretorio).absoluteFilePath(programa);
    return QStandardPaths::findExecutable(programa);
}

// O filho espera o fim de quem o criou para não ficar zumbi enquanto o caixa segue aberto.
void RecolheQuandoTerminar(pid_t pid)
{
    std::thread([pid] {
        int estado = 0;
        while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

qint64 IniciaProcessoSolto(const QString& programa, const QStringList& argumentos,
                           const QString& diretorio)
{
    const QString caminho = CaminhoDoPrograma(programa, diretorio);
    if (caminho.isEmpty() || !QFileInfo(caminho).isExecutable()) {
        qCWarning(lcCaixa).noquote() << "programa" << programa << "não achado ou sem permissão";
        return -1;
    }
    std::vector<QByteArray> textos;
    textos.push_back(QFile::encodeName(caminho));
    for (const QString& a : argumentos)
        textos.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t nenhum;
    sigemptyset(&nenhum);
    sigset_t todos;
    sigfillset(&todos);
    posix_spawnattr_setsigmask(&atributos, &nenhum);
    posix_spawnattr_setsigdefault(&atributos, &todos);
    posix_spawnattr_setflags(&atributos,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    const QByteArray pasta = QFile::encodeName(diretorio);
    if (!diretorio.isEmpty())
        posix_spawn_file_actions_addchdir_np(&acoes, pasta.constData());

    pid_t pid = -1;
    const int erro = posix_spawn(&pid, argv.front(), &acoes, &atributos, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
    if (erro != 0) {
        qCWarning(lcCaixa).noquote()
            << "programa" << caminho << "não iniciado:" << QString::fromLocal8Bit(strerror(erro));
        return -1;
    }
    RecolheQuandoTerminar(pid);
    return pid;
}

#else

qint64 IniciaProcessoSolto(const QString& programa, const QStringList& argumentos,
                           const QString& diretorio)
{
    qint64 pid = -1;
    if (!QProcess::startDetached(programa, argumentos, diretorio, &pid))
        return -1;
    return pid;
}

#endif
