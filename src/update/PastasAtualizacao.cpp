/*
 * Derives every update path from the running executable's path and the server INI path, once per
 * call to DefinePastasAtualizacao. The "Linha" copies swap spaces for "§" because IniciaPrograma
 * splits parametrosAtualizador on spaces. The folders therefore reach the updater as single
 * arguments.
 */
#include "PastasAtualizacao.h"

#include <QFileInfo>

namespace
{

bool separador(QChar c)
{
    return c == u'/' || c == u'\\';
}

QString paraLinhaDeComando(QString pasta)
{
    // The parameter is taken by value, so replace changes only this copy.
    return pasta.replace(u' ', QChar(0x00A7));
}

QString pastaDeAtualizacao(const QString& ini)
{
    if (ini.isEmpty())
        return QStringLiteral("Update");
    // as duas últimas barras antes do último caractere: a pasta acima da do INI
    qsizetype ultima = -1, penultima = -1;
    // The last character is skipped so a trailing separator is not counted. For
    // /srv/Sistema/Dados/BASE.ini the separators are at 0, 4, 12 and 18, so penultima is 12,
    // giving /srv/Sistema/Update. "Dados/BASE.ini" gives Dados/Update, and "BASE.ini" gives
    // Update.
    for (qsizetype i = 0; i + 1 < ini.size(); ++i)
        if (separador(ini[i])) {
            penultima = ultima;
            ultima = i;
        }
    if (penultima >= 0)
        return ini.left(penultima + 1) + QStringLiteral("Update");
    return ini.left(ultima + 1) + QStringLiteral("Update");
}

} // namespace

QString PastasAtualizacao::nomePrograma() const
{
    // Four characters are cut, case-insensitively, so "PDV.EXE" becomes "PDV".
    if (arquivoPrograma.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return arquivoPrograma.left(arquivoPrograma.size() - 4);
    return arquivoPrograma;
}

QString PastasAtualizacao::parametrosAtualizador() const
{
    // For example: "@F1 @M/srv/Update @E/opt/pdv @Atarmelipdv". The program name is not
    // §-converted, so a space in it would split into separate arguments.
    return QStringLiteral("@F1 @M") + pastaAtualizacaoLinha + QStringLiteral(" @E") +
           pastaProgramaLinha + QStringLiteral(" @A") + arquivoPrograma;
}

PastasAtualizacao DefinePastasAtualizacao(const QString& caminhoExecutavel,
                                          const QString& localiniservidor)
{
    const QFileInfo executavel(caminhoExecutavel);
    PastasAtualizacao p;
    p.arquivoPrograma = executavel.fileName();
    p.pastaPrograma = executavel.absolutePath();
    p.pastaAtualizacao = pastaDeAtualizacao(localiniservidor);
    p.pastaAtualizacaoLinha = paraLinhaDeComando(p.pastaAtualizacao);
    p.pastaProgramaLinha = paraLinhaDeComando(p.pastaPrograma);
    return p;
}
