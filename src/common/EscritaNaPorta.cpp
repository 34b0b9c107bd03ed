#include "EscritaNaPorta.h"

#include <QFile>
#include <future>
#include <memory>
#include <thread>

std::optional<QString> EscreveNaPorta(const QString& dispositivo, const QByteArray& bytes,
                                      std::chrono::milliseconds prazo)
{
    auto resultado = std::make_shared<std::promise<QString>>();
    std::future<QString> futuro = resultado->get_future();
    std::thread([dispositivo, bytes, resultado] {
        QFile saida(dispositivo);
        QString motivo;
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            saida.write(bytes) != bytes.size() || !saida.flush())
            motivo = saida.errorString();
        saida.close();
        resultado->set_value(motivo);
    }).detach();
    if (futuro.wait_for(prazo) != std::future_status::ready)
        return std::nullopt;
    return futuro.get();
}
