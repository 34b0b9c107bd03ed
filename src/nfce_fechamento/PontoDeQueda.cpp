#include "PontoDeQueda.h"

#include "ArquivoDeLog.h"

#include <QSaveFile>
#include <QThread>

void PontoDeQueda(const char* ponto)
{
    if (qEnvironmentVariable("PDV_QUEDA_NFCE") != QLatin1String(ponto))
        return;
    qCWarning(lcCaixa).noquote() << "NFC-e: parado no ponto de queda" << ponto
                                 << "(PDV_QUEDA_NFCE) até o processo morrer";
    QSaveFile marca(qEnvironmentVariable("PDV_QUEDA_MARCA"));
    if (marca.open(QIODevice::WriteOnly)) {
        marca.write(ponto);
        marca.commit();
    }
    for (;;)
        QThread::sleep(1);
}
