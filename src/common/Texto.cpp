#include "Texto.h"

QString ReplicaTexto(const QString& s, int n)
{
    return n <= 0 ? QString() : s.repeated(n);
}

QString AlinhaEsquerda(const QString& s, int w)
{
    if (s.size() < w)
        return s + QString(w - s.size(), QLatin1Char(' '));
    return s.left(qMax(w, 0));
}

QString AlinhaDireita(const QString& s, int w)
{
    if (s.size() < w)
        return QString(w - s.size(), QLatin1Char(' ')) + s;
    return s.left(qMax(w, 0));
}

QString CompletaTexto(const std::optional<QString>& v, int w)
{
    if (!v)
        return QString(qMax(w, 0), QLatin1Char(' '));
    const QString u = v->trimmed();
    if (w < u.size())
        return v->left(qMax(w, 0));
    return u + QString(w - u.size(), QLatin1Char(' '));
}

QString CompletaZeros(const QString& s, int w)
{
    const QString u = s.trimmed();
    if (w < u.size())
        return u.right(qMax(w, 0));
    return QString(w - u.size(), QLatin1Char('0')) + u;
}

static QString semCaracteres(const QString& s, QStringView retirar)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (!retirar.contains(c))
            r += c;
    return r;
}

QString RetiraPontos(const QString& s)
{
    return semCaracteres(s, u".");
}

QString TiraAspas(const QString& s)
{
    return semCaracteres(s, u"\"");
}

QString TiraMascara(const QString& s)
{
    return semCaracteres(s, u".,/-");
}

QString SoDigitos(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

QString ConverteValorSQL(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(','))
            r += QLatin1Char('.');
        else if (c != QLatin1Char('.'))
            r += c;
    }
    return r;
}

QString TrocaSeparadores(const QString& s)
{
    QString r = s;
    for (QChar& c : r) {
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        else if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
    }
    return r;
}

QString TiraAcentos(const QString& s)
{
    static const QString origem =
        QStringLiteral(u"ªº°çÇãâáàäÃÂÁÀÄéèêÉÈÊîíìïÎÍÌÏõôóòöÕÔÒÓÖûúùüÛÚÙÜ´");
    static const QString destino =
        QStringLiteral(u"aoocCaaaaaAAAAAeeeEEEiiiiIIIIoooooOOOOOuuuuUUUU´");
    static_assert(sizeof(u"ªº°çÇãâáàäÃÂÁÀÄéèêÉÈÊîíìïÎÍÌÏõôóòöÕÔÒÓÖûúùüÛÚÙÜ´") ==
                  sizeof(u"aoocCaaaaaAAAAAeeeEEEiiiiIIIIoooooOOOOOuuuuUUUU´"));
    QString r = s;
    for (QChar& c : r) {
        const qsizetype i = origem.indexOf(c);
        if (i >= 0)
            c = destino.at(i);
    }
    return r;
}

QString EscolheTexto(bool condicao, const QString& a, const QString& b)
{
    return condicao ? a : b;
}

QString AspasSQL(const QString& s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString LetraDaSequencia(int k)
{
    static const QString letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVXZWY");
    return k >= 1 && k <= letras.size() ? QString(letras.at(k - 1)) : QString();
}

QString MaiusculasAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return r;
}
