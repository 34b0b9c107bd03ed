#pragma once

// O fechamento de uma operação num processo próprio (pdv_fecha_venda), morto com SIGKILL quando a
// impressora emulada trava no ponto que as falhas da pasta dela escolheram, como uma queda de
// energia. Os testes de queda o usam; o caixa do teste já deve estar desmontado (o banco embutido
// e a impressora ficam para o outro processo).
#include "ProgramaTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace teste
{

inline void FechaNumProcessoEMorreNaTrava(const ProgramaTeste& p, int id, int modelo)
{
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(QStringLiteral(PDV_FECHA_VENDA),
                {p.caminhoExecutavel(), p.banco.caminho(), p.pastaImpressora.path(),
                 QString::number(id), QString::number(modelo)});
    ASSERT_TRUE(filho.waitForStarted(10000));
    const QString marca = QDir(p.pastaImpressora.path()).filePath("travada.txt");
    QElapsedTimer relogio;
    relogio.start();
    while (!QFileInfo::exists(marca) && filho.state() == QProcess::Running &&
           relogio.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(marca)) << "o fechamento não chegou ao ponto de queda: "
                                          << filho.readAllStandardOutput().toStdString();
    ::kill(static_cast<pid_t>(filho.processId()), SIGKILL);
    ASSERT_TRUE(filho.waitForFinished(10000));
    ASSERT_EQ(filho.exitStatus(), QProcess::CrashExit);
}

} // namespace teste
