#include "MatrizQrCode.h"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

MatrizQrCode::MatrizQrCode(const QString& conteudo)
{
    const QByteArray dados = conteudo.toUtf8();
    // Modo de 8 bits com a versão mínima que couber: o mesmo que a impressora escolhe com o
    // texto guardado pelo GS ( k, para o PDF e o papel terem o mesmo desenho.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(static_cast<int>(dados.size()),
                          reinterpret_cast<const unsigned char*>(dados.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!qr)
        throw std::runtime_error(
            QStringLiteral("O QR Code da NFC-e não pôde ser gerado (%1 bytes): %2")
                .arg(dados.size())
                .arg(QString::fromLocal8Bit(std::strerror(errno)))
                .toStdString());
    m_lado = qr->width;
    m_modulos.resize(static_cast<size_t>(m_lado) * m_lado);
    for (size_t i = 0; i < m_modulos.size(); ++i)
        m_modulos[i] = (qr->data[i] & 1) != 0;
}
