/*
 * Writes a freedesktop launcher file to the user's desktop folder. CriaAtalhoDesktop builds the
 * file name from PastaDesktop and "Novo " plus the program name, with the last dotted part swapped
 * for ".desktop". It fills the Exec key through argumentoExec and then adds execute bits so the
 * desktop accepts the launcher. It returns the path written, or an empty string when the file
 * cannot be opened.
 */
#include "AtalhoDesktop.h"

#include "ArquivoDeLog.h"

#include <QFile>
#include <QStandardPaths>

namespace
{

// Um argumento de "Exec=" entre aspas, com os escapes do formato dos lançadores.
QString argumentoExec(const QString& caminho)
{
    // Two passes run in order. The loop backslash-escapes the four quote-sensitive characters,
    // then the replace doubles every backslash. For example, a$b becomes a\$b, then a\\$b, and
    // finally "a\\$b".
    QString r;
    for (QChar c : caminho) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            r += u'\\';
        r += c;
    }
    r.replace(QLatin1String("\\"), QLatin1String("\\\\")); // o escape de todo valor de texto
    return u'"' + r + u'"';
}

QString trocaExtensao(const QString& nome, const QString& extensao)
{
    // The last dot in the whole string is used. "Novo pdv.v2" becomes "Novo pdv.desktop", and a
    // name with no dot just gets the extension appended.
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return (ponto >= 0 ? nome.left(ponto) : nome) + extensao;
}

} // namespace

QString PastaDesktop()
{
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The trailing slash lets callers append a bare file name.
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

QString CriaAtalhoDesktop(const QString& nomePrograma, const QString& executavel)
{
    const QString nome = PastaDesktop() + trocaExtensao(QStringLiteral("Novo ") + nomePrograma,
                                                        QStringLiteral(".desktop"));
    QFile arquivo(nome);
    // Truncate replaces an existing launcher of the same name, so running this again rewrites it
    // instead of failing.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qCWarning(lcCaixa).noquote()
            << "o atalho" << nome << "não foi criado:" << arquivo.errorString();
        return QString();
    }
    const QString texto = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Comment=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n")
                              .arg(nomePrograma, argumentoExec(executavel));
    arquivo.write(texto.toUtf8());
    arquivo.close();
    // Execute bits for owner, group and others are added on top of the permissions the file
    // already has.
    arquivo.setPermissions(arquivo.permissions() | QFile::ExeOwner | QFile::ExeGroup |
                           QFile::ExeOther);
    return nome;
}
