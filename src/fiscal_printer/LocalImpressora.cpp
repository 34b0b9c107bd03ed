/*
 * Works out where the printer library and its output folder are, taking each from the local INI
 * and using a default when the INI leaves it empty.
 */
#include "LocalImpressora.h"

#include "IniLocal.h"
#include "Motor.h"

#include <QDir>
#include <QFileInfo>

LocalImpressora LocalImpressora::doIni(const IniLocal& ini, const QString& pastaExecutavel)
{
    LocalImpressora l;
    l.biblioteca = ini.bibliotecaImpressora();
    if (l.biblioteca.isEmpty())
        l.biblioteca = QDir(pastaExecutavel).filePath(QStringLiteral("libecfemulador.so"));
    l.pasta = ini.pastaSaidaImpressora();
    // The default folder comes from the library's own folder, so it follows the library path
    // chosen above.
    if (l.pasta.isEmpty())
        l.pasta = ecf::Motor::pastaPadrao(QFileInfo(l.biblioteca).absolutePath());
    return l;
}
