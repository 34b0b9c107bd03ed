#include "ProgramaNoX.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <stdexcept>

namespace teste
{

ServidorX::ServidorX(const QString& tela)
{
    // -displayfd: o próprio Xvfb escolhe um número livre e o escreve na saída. Os avisos dele
    // (o xkbcomp a cada tecla que o xdotool remapeia) vão para o lixo: ninguém lê o canal de
    // erro deste processo, e com ele cheio o Xvfb pararia e o programa não conectaria mais.
    m_xvfb.setStandardErrorFile(QProcess::nullDevice());
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {"-displayfd", "1", "-screen", "0", tela, "-nolisten", "tcp"});
    if (!m_xvfb.waitForStarted(10000))
        throw std::runtime_error("Xvfb não começou");
    QElapsedTimer relogio;
    relogio.start();
    while (!m_xvfb.canReadLine() && relogio.elapsed() < 10000)
        m_xvfb.waitForReadyRead(200);
    const QString numero = QString::fromLatin1(m_xvfb.readLine()).trimmed();
    if (numero.isEmpty())
        throw std::runtime_error("Xvfb não disse o número do display");
    m_display = QStringLiteral(":") + numero;
    // O número dito não garante que o display já aceite quem chega: com duas jornadas juntas, o
    // programa chegou a não conectar. Só segue quando um cliente consegue falar com ele.
    while (xdotool({"getdisplaygeometry"}).isEmpty()) {
        if (m_xvfb.state() != QProcess::Running || relogio.elapsed() > 20000)
            throw std::runtime_error("o Xvfb não aceitou conexões");
        QThread::msleep(50);
    }
}

ServidorX::~ServidorX()
{
    derruba();
}

QString ServidorX::xdotool(const QStringList& argumentos) const
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral("xdotool"), argumentos);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString ServidorX::esperaJanela(const QString& titulo, int prazoMs) const
{
    QElapsedTimer relogio;
    relogio.start();
    do {
        const QString achadas = xdotool({"search", "--onlyvisible", "--name", titulo});
        if (!achadas.isEmpty())
            return achadas.split(u'\n').first();
        QThread::msleep(100);
    } while (relogio.elapsed() < prazoMs);
    return QString();
}

QString ServidorX::janelas() const
{
    QStringList linhas;
    for (const QString& id :
         xdotool({"search", "--onlyvisible", "--name", "."}).split(u'\n', Qt::SkipEmptyParts))
        linhas << id + u' ' + xdotool({"getwindowname", id});
    return linhas.join(u'\n');
}

bool ServidorX::esperaSumir(const QString& janela, int prazoMs) const
{
    QElapsedTimer relogio;
    relogio.start();
    int vaziasSeguidas = 0;
    do {
        // Uma lista vazia pode ser uma busca que falhou (com a máquina ocupada, uma janela que
        // some no meio da busca derruba o xdotool) e não prova que a janela sumiu: só três vazias
        // seguidas (o programa terminou) contam.
        const QStringList visiveis =
            xdotool({"search", "--onlyvisible", "--name", "."}).split(u'\n', Qt::SkipEmptyParts);
        vaziasSeguidas = visiveis.isEmpty() ? vaziasSeguidas + 1 : 0;
        if ((!visiveis.isEmpty() && !visiveis.contains(janela)) || vaziasSeguidas >= 3)
            return true;
        QThread::msleep(100);
    } while (relogio.elapsed() < prazoMs);
    return false;
}

QRect ServidorX::geometria(const QString& janela) const
{
    QRect r;
    for (const QString& linha :
         xdotool({"getwindowgeometry", "--shell", janela}).split(u'\n', Qt::SkipEmptyParts)) {
        const int valor = linha.section(u'=', 1).toInt();
        if (linha.startsWith(u"X="))
            r.moveLeft(valor);
        else if (linha.startsWith(u"Y="))
            r.moveTop(valor);
        else if (linha.startsWith(u"WIDTH="))
            r.setWidth(valor);
        else if (linha.startsWith(u"HEIGHT="))
            r.setHeight(valor);
    }
    return r;
}

QImage ServidorX::captura() const
{
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral("import"), {"-window", "root", "png:-"});
    p.waitForFinished(20000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

void ServidorX::derruba()
{
    m_xvfb.terminate();
    if (!m_xvfb.waitForFinished(5000))
        m_xvfb.kill();
    m_xvfb.waitForFinished(5000);
}

void ServidorX::foca(const QString& janela) const
{
    xdotool({"windowfocus", "--sync", janela});
}

void ServidorX::digita(const QString& texto) const
{
    xdotool({"type", "--delay", "20", texto});
}

void ServidorX::tecla(const QString& nome) const
{
    xdotool({"key", nome});
}

ExecucaoDoPrograma::ExecucaoDoPrograma(const QString& executavel, const ServidorX& x,
                                       const QStringList& ambiente)
    : m_x(x)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString& v : ambiente)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    m_processo.setProcessEnvironment(env);
    m_processo.setProcessChannelMode(QProcess::ForwardedChannels);
    m_processo.start(executavel, {});
    if (!m_processo.waitForStarted(10000))
        throw std::runtime_error("o programa não começou");
}

ExecucaoDoPrograma::~ExecucaoDoPrograma()
{
    if (m_processo.state() != QProcess::NotRunning)
        mataComSigkill();
}

QString ExecucaoDoPrograma::entra(const QString& usuario, const QString& senha, Foco foco)
{
    // A tela de abertura só tem o título "Tarmeli PDV" depois de conectar ao banco, e numa
    // máquina ocupada as teclas podem chegar antes de ela aceitá-las: enquanto a tela de venda
    // não vem, o login é digitado de novo a cada 8 s, até 45 s.
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimaTentativa = -1;
    while (relogio.elapsed() < 45000) {
        const QString venda = m_x.esperaJanela(QStringLiteral("^Tarmeli PDV - "), 0);
        if (!venda.isEmpty())
            return venda;
        const QString abertura = m_x.esperaJanela(QStringLiteral("^Tarmeli PDV$"), 0);
        if (!abertura.isEmpty() &&
            (ultimaTentativa < 0 || relogio.elapsed() - ultimaTentativa > 8000)) {
            QThread::msleep(300);
            if (foco == Foco::Focando)
                m_x.foca(abertura);
            m_x.tecla(QStringLiteral("ctrl+a"));
            m_x.digita(usuario);
            m_x.tecla(QStringLiteral("Tab"));
            m_x.tecla(QStringLiteral("ctrl+a"));
            m_x.digita(senha);
            m_x.tecla(QStringLiteral("Return"));
            ultimaTentativa = relogio.elapsed();
        }
        QThread::msleep(200);
    }
    return QString();
}

void ExecucaoDoPrograma::mataComSigkill()
{
    ::kill(static_cast<pid_t>(m_processo.processId()), SIGKILL);
    m_processo.waitForFinished(10000);
}

void ExecucaoDoPrograma::mandaSinal(int sinal)
{
    ::kill(static_cast<pid_t>(m_processo.processId()), sinal);
}

bool ExecucaoDoPrograma::saiuNormalmente() const
{
    return m_processo.state() == QProcess::NotRunning &&
           m_processo.exitStatus() == QProcess::NormalExit;
}

int ExecucaoDoPrograma::codigoDeSaida() const
{
    return m_processo.exitCode();
}

bool ExecucaoDoPrograma::terminou(int prazoMs)
{
    return m_processo.waitForFinished(prazoMs);
}

} // namespace teste
