#include "PublicacaoDaNFCe.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

void ExportaNFCe(const ConfiguracaoNFCe& c, const QString& caminhoIniLocal,
                 const DocumentoGuardado& documento, const QString& chaveAnterior)
{
    const QDate dia = documento.criado.date();
    const QString pasta = PastaDeExportacao(c, caminhoIniLocal, dia.year(), dia.month());
    if (!QDir().mkpath(pasta))
        throw std::runtime_error(
            QStringLiteral("a pasta %1 não pôde ser criada").arg(pasta).toStdString());
    const QByteArray& xml = documento.proc.isEmpty() ? documento.xml : documento.proc;
    // A retaguarda nunca lê um arquivo pela metade: ele aparece inteiro com o nome final.
    QSaveFile arquivo(QDir(pasta).filePath(documento.chave + QStringLiteral("-nfe.xml")));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(xml) != xml.size() ||
        !arquivo.commit())
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(arquivo.fileName(), arquivo.errorString()).toStdString());
    if (!chaveAnterior.isEmpty() && chaveAnterior != documento.chave)
        QFile::remove(QDir(pasta).filePath(chaveAnterior + QStringLiteral("-nfe.xml")));
}

QDateTime MomentoDaSefaz(const QString& dhRecbto)
{
    const QDateTime lido = QDateTime::fromString(dhRecbto.trimmed(), Qt::ISODate);
    if (!lido.isValid())
        return {};
    return QDateTime(lido.date(), lido.time());
}
