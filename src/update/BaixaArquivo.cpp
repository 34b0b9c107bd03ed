/*
 * Downloads an http or https URL into a file synchronously, running a local event loop until the
 * reply finishes. Bytes go to the file as readyRead delivers them, and whatever is left is read
 * after finished. The result is then judged in a fixed order: network error, HTTP status, write
 * failure, length mismatch, empty body. The first failure found becomes *motivo.
 */
#include "BaixaArquivo.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

bool BaixaArquivo(const QUrl& endereco, const QString& arquivo, QString* motivo, int prazoMs)
{
    // The lambda stores the text only when the caller passed a pointer, and returns false so each
    // check can be a single return.
    auto falha = [motivo](const QString& texto) {
        if (motivo)
            *motivo = texto;
        return false;
    };
    const QString esquema = endereco.scheme().toLower();
    // The scheme is lowercased before comparing, so "HTTPS:" passes. An invalid URL is rejected
    // before the destination file is touched.
    if (!endereco.isValid() || (esquema != u"http" && esquema != u"https"))
        return falha(
            QStringLiteral("endereço que não é http nem https: %1").arg(endereco.toString()));

    QFile destino(arquivo);
    // The destination is opened, and so emptied, before any request, so an earlier file of the
    // same name is lost even when the download fails.
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return falha(QStringLiteral("%1: %2").arg(arquivo, destino.errorString()));

    QNetworkAccessManager rede;
    QNetworkRequest pedido(endereco);
    // This policy follows redirects except those that lower security, such as https to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::NoLessSafeRedirectPolicy);
    // The timeout counts inactivity, not total time. With the default of 30000, a transfer is cut
    // off after 30 s with no bytes.
    pedido.setTransferTimeout(prazoMs);
    QNetworkReply* resposta = rede.get(pedido);
    bool gravou = true;
    // Captured by reference. Once any short write sets gravou to false it stays false, and it is
    // reported only after network and HTTP errors are checked.
    QObject::connect(resposta, &QNetworkReply::readyRead, [&] {
        const QByteArray bytes = resposta->readAll();
        if (destino.write(bytes) != bytes.size())
            gravou = false;
    });
    QEventLoop espera;
    QObject::connect(resposta, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // The finished signal will not fire again for a reply that has already finished, so exec() is
    // skipped in that case to avoid waiting forever.
    if (!resposta->isFinished())
        espera.exec();
    const QByteArray resto = resposta->readAll();
    if (destino.write(resto) != resto.size())
        gravou = false;
    // With no Content-Length header this is 0, and the length check below is skipped.
    const qint64 anunciado = resposta->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError erro = resposta->error();
    const QString textoErro = resposta->errorString();
    // Every value needed afterwards has been copied out above, so the reply is only used before
    // this line.
    resposta->deleteLater();
    const qint64 recebidos = destino.size();
    if (!destino.flush())
        gravou = false;
    destino.close();

    if (erro != QNetworkReply::NoError)
        return falha(textoErro);
    // A missing status attribute reads as 0 and is reported as "resposta HTTP 0". A 404 gives
    // "resposta HTTP 404".
    if (status < 200 || status > 299)
        return falha(QStringLiteral("resposta HTTP %1").arg(status));
    if (!gravou)
        return falha(QStringLiteral("%1: %2").arg(arquivo, destino.errorString()));
    // For example, a header of 1000 with 800 bytes written gives "chegaram 800 de 1000 bytes".
    if (anunciado > 0 && recebidos != anunciado)
        return falha(QStringLiteral("chegaram %1 de %2 bytes").arg(recebidos).arg(anunciado));
    // A zero-byte body counts as failure even with status 200.
    if (recebidos == 0)
        return falha(QStringLiteral("arquivo vazio"));
    return true;
}
