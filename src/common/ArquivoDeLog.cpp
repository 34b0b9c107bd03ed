/*
 * Sends every Qt message through one installed handler, which formats a line and appends it to the
 * file of the ArquivoDeLog registered most recently. The line holds a timestamp, level name,
 * category and text, plus the source file name and line when Qt provides them. The constructor
 * registers the object in a global pointer under a mutex and installs the handler. The destructor
 * restores the previous handler and clears the pointer only if it still points at itself. The
 * helpers at the end turn the exception being handled into text and log it as a swallowed failure.
 */
#include "ArquivoDeLog.h"

#include "ParadaSilenciosa.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <exception>

Q_LOGGING_CATEGORY(lcCaixa, "tarmelipdv")

namespace
{

// O tratador de mensagens do Qt é uma função solta: ela acha o arquivo por aqui. Só o
// ArquivoDeLog vivo o define e o limpa.
ArquivoDeLog* g_arquivo = nullptr;
// The handler calls escreve only while holding this lock, so size checks, rotation and appends
// from different threads never interleave.
QMutex g_trava;

const char* nivel(QtMsgType tipo)
{
    switch (tipo) {
    case QtDebugMsg:
        return "depuração";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "aviso";
    case QtCriticalMsg:
        return "crítico";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

void trataMensagem(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
    // The line is built before the lock is taken, so only the file work is serialised. With no
    // file registered, the message is dropped and the previous handler is not called.
    QString linha =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u' ' +
        QString::fromUtf8(nivel(tipo)) + u' ' +
        QString::fromUtf8(contexto.category ? contexto.category : "default") +
        QStringLiteral(": ") + texto;
    if (contexto.file)
        linha += QStringLiteral(" (%1:%2)")
                     .arg(QFileInfo(QString::fromUtf8(contexto.file)).fileName())
                     .arg(contexto.line);
    QMutexLocker trava(&g_trava);
    if (g_arquivo)
        g_arquivo->escreve(linha);
}

} // namespace

ArquivoDeLog::ArquivoDeLog(QString caminho, qint64 limiteBytes)
    : m_caminho(std::move(caminho)), m_limite(limiteBytes)
{
    QMutexLocker trava(&g_trava);
    g_arquivo = this;
    // The replaced handler is kept so the destructor can put it back.
    m_anterior = qInstallMessageHandler(trataMensagem);
}

ArquivoDeLog::~ArquivoDeLog()
{
    qInstallMessageHandler(m_anterior);
    QMutexLocker trava(&g_trava);
    // A later ArquivoDeLog may have taken the pointer, so only a pointer to this object is
    // cleared.
    if (g_arquivo == this)
        g_arquivo = nullptr;
}

void ArquivoDeLog::escreve(const QString& linha)
{
    // A missing file has size 0 and never rotates. The check runs before the append, so the file
    // can pass the limit by one line. The old ".1" is removed first because QFile::rename does not
    // overwrite.
    if (QFileInfo(m_caminho).size() >= m_limite) {
        const QString anterior = m_caminho + QStringLiteral(".1");
        QFile::remove(anterior);
        QFile::rename(m_caminho, anterior);
    }
    QFile f(m_caminho);
    // The file is reopened for each line; if opening fails, the line is lost without any report.
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((linha + u'\n').toUtf8());
}

QString ArquivoDeLog::doExecutavel(const QString& caminhoExecutavel)
{
    return caminhoExecutavel + QStringLiteral(".log");
}

QString Lugar(const std::source_location& onde)
{
    return QStringLiteral("%1:%2")
        .arg(QFileInfo(QString::fromUtf8(onde.file_name())).fileName())
        .arg(onde.line());
}

QString TextoDoErroEmCurso()
{
    try {
        // Rethrows the exception being handled so the catches can classify it. Outside a catch
        // there is none, and std::terminate is called.
        throw;
    } catch (const ParadaSilenciosa&) {
        return QStringLiteral("parada silenciosa");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void RegistraFalhaEngolida(const char* oQueSeguiu, std::source_location onde)
{
    // Produces, for example, "falha engolida em Venda.cpp:88 (segue sem troco): <what()>".
    qCWarning(lcCaixa).noquote() << QStringLiteral("falha engolida em %1 (%2): %3")
                                        .arg(Lugar(onde), QString::fromUtf8(oQueSeguiu),
                                             TextoDoErroEmCurso());
}
