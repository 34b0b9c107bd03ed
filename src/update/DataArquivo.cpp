/*
 * Formats a file's modification time at two-second resolution with the locale's short date plus
 * HH:mm:ss, and parses that same format back. Comparing parsed moments therefore ignores odd
 * seconds and milliseconds.
 */
#include "DataArquivo.h"

#include <QFileInfo>
#include <QLocale>

namespace
{

QString formato()
{
    return QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss");
}

} // namespace

QString DataArquivo(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.exists())
        return QString();
    QDateTime momento = info.lastModified();
    const QTime hora = momento.time();
    // Building the QTime from hour, minute and second drops milliseconds, and the subtraction
    // lowers odd seconds: 10:41:07.500 becomes 10:41:06.
    momento.setTime(QTime(hora.hour(), hora.minute(), hora.second() - hora.second() % 2));
    return QLocale().toString(momento, formato());
}

QDateTime MomentoDataArquivo(const QString& texto)
{
    return QLocale().toDateTime(texto, formato());
}
