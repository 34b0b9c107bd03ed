/*
 * Builds the names of INI files beside the executable, dropping a case-insensitive ".exe" when
 * present and otherwise adding the suffix. PastaComBarra gives the absolute folder with a trailing
 * separator in native form.
 */
#include "Caminhos.h"

#include <QDir>
#include <QFileInfo>

namespace
{

bool terminaEmExe(const QString& nome)
{
    return nome.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

} // namespace

QString NomeIniLocal(const QString& caminhoExecutavel)
{
    if (terminaEmExe(caminhoExecutavel))
        return caminhoExecutavel.left(caminhoExecutavel.size() - 3) + QStringLiteral("INI");
    return caminhoExecutavel + QStringLiteral(".INI");
}

QString NomeIniExec(const QString& caminhoExecutavel)
{
    const QFileInfo fi(caminhoExecutavel);
    QString nome = fi.fileName();
    if (terminaEmExe(nome))
        nome = nome.left(nome.size() - 4) + QStringLiteral(".ini");
    else
        nome += QStringLiteral(".ini");
    return PastaComBarra(caminhoExecutavel) + QStringLiteral("Exec-") + nome;
}

QString PastaComBarra(const QString& caminhoArquivo)
{
    QString pasta = QFileInfo(caminhoArquivo).absolutePath();
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return QDir::toNativeSeparators(pasta);
}
