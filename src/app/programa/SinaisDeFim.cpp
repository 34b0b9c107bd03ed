#include "SinaisDeFim.h"

#include "ArquivoDeLog.h"
#include "FimDaAplicacao.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace
{

sigset_t SinaisTratados()
{
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGHUP);
    return sinais;
}

} // namespace

void SinaisDeFim::Bloqueia()
{
    const sigset_t sinais = SinaisTratados();
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
}

SinaisDeFim::SinaisDeFim(FimDaAplicacao& fim, QObject* pai) : QObject(pai), m_fim(fim)
{
    const sigset_t sinais = SinaisTratados();
    m_descritor = signalfd(-1, &sinais, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_descritor < 0) {
        qCWarning(lcCaixa) << "sem descritor de sinais: SIGTERM terminará o caixa sem ordem";
        return;
    }
    m_aviso = new QSocketNotifier(m_descritor, QSocketNotifier::Read, this);
    connect(m_aviso, &QSocketNotifier::activated, this, &SinaisDeFim::recebe);
}

SinaisDeFim::~SinaisDeFim()
{
    delete m_aviso;
    if (m_descritor >= 0)
        ::close(m_descritor);
}

void SinaisDeFim::recebe()
{
    signalfd_siginfo info{};
    while (::read(m_descritor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        qCWarning(lcCaixa).noquote()
            << QStringLiteral("sinal %1 (%2) recebido: o caixa termina")
                   .arg(info.ssi_signo)
                   .arg(QString::fromLatin1(strsignal(static_cast<int>(info.ssi_signo))));
    }
    if (m_fim.pedido())
        return;
    m_fim.pede();
    // Todos os laços, também os das telas modais abertas; um passo preso fora deles tem o
    // alarme como último recurso (o padrão do SIGALRM termina o processo).
    QCoreApplication::exit(0);
    alarm(PrazoSegundos - 1);
}
