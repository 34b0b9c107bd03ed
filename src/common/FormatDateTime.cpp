#include "FormatDateTime.h"

#include <array>

namespace
{

const std::array<const char16_t*, 12> nomesMes = {
    u"janeiro", u"fevereiro", u"março",    u"abril",   u"maio",     u"junho",
    u"julho",   u"agosto",    u"setembro", u"outubro", u"novembro", u"dezembro"};
const std::array<const char16_t*, 7> nomesDia = {u"segunda-feira", u"terça-feira", u"quarta-feira",
                                                 u"quinta-feira",  u"sexta-feira", u"sábado",
                                                 u"domingo"};

int repeticoes(const QString& p, int i)
{
    const QChar c = p.at(i).toLower();
    int n = 1;
    while (i + n < p.size() && p.at(i + n).toLower() == c)
        ++n;
    return n;
}

QString doisDigitos(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

QString FormatDateTime(const QString& padrao, const QDateTime& momento)
{
    const QDate d = momento.date();
    const QTime t = momento.time();
    QString r;
    bool depoisDeHora = false;
    for (int i = 0; i < padrao.size();) {
        const QChar c = padrao.at(i);
        const QChar l = c.toLower();
        if (c == u'"' || c == u'\'') {
            const int fim = padrao.indexOf(c, i + 1);
            const int ate = fim < 0 ? padrao.size() : fim;
            r += padrao.mid(i + 1, ate - i - 1);
            i = ate + 1;
            continue;
        }
        const int n = (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's' ||
                       l == u'z')
                          ? repeticoes(padrao, i)
                          : 1;
        if (l == u'd') {
            if (n == 1)
                r += QString::number(d.day());
            else if (n == 2)
                r += doisDigitos(d.day());
            else if (n == 3)
                r += QString::fromUtf16(nomesDia[d.dayOfWeek() - 1]).left(3);
            else
                r += QString::fromUtf16(nomesDia[d.dayOfWeek() - 1]);
        } else if (l == u'm' && depoisDeHora && n <= 2) {
            r += n == 1 ? QString::number(t.minute()) : doisDigitos(t.minute());
        } else if (l == u'm') {
            if (n == 1)
                r += QString::number(d.month());
            else if (n == 2)
                r += doisDigitos(d.month());
            else if (n == 3)
                r += QString::fromUtf16(nomesMes[d.month() - 1]).left(3);
            else
                r += QString::fromUtf16(nomesMes[d.month() - 1]);
        } else if (l == u'y') {
            r += n <= 2 ? doisDigitos(d.year() % 100)
                        : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
        } else if (l == u'h') {
            r += n == 1 ? QString::number(t.hour()) : doisDigitos(t.hour());
        } else if (l == u'n') {
            r += n == 1 ? QString::number(t.minute()) : doisDigitos(t.minute());
        } else if (l == u's') {
            r += n == 1 ? QString::number(t.second()) : doisDigitos(t.second());
        } else if (l == u'z') {
            r += n == 1 ? QString::number(t.msec())
                        : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
        } else {
            r += c; // "/", ":", "." e o resto saem como estão
        }
        if (l != u' ')
            depoisDeHora = l == u'h' || (depoisDeHora && !(l.isLetter()));
        i += n;
    }
    return r;
}

QString FormatDateTime(const QString& padrao, const QDate& data)
{
    return FormatDateTime(padrao, QDateTime(data, QTime(0, 0)));
}
