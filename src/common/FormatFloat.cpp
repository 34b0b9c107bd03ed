#include "FormatFloat.h"

#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// Número decimal exato: 0,d1d2d3... × 10^expoente, sem zeros à esquerda em `digitos`.
struct Decimal {
    bool negativo = false;
    QByteArray digitos; // vazio = zero
    int expoente = 0;
};

Decimal decimalDe(double valor)
{
    Decimal d;
    if (valor == 0.0)
        return d;
    char texto[40];
    std::snprintf(texto, sizeof texto, "%.14e", valor); // 15 dígitos significativos
    const char* p = texto;
    if (*p == '-') {
        d.negativo = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digitos += *p;
    d.expoente = std::atoi(p + 1) + 1;
    return d;
}

Decimal decimalDe(Currency valor)
{
    Decimal d;
    int64_t v = valor.escalado();
    if (v == 0)
        return d;
    d.negativo = v < 0;
    const uint64_t absoluto = d.negativo ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    d.digitos = QByteArray::number(static_cast<qulonglong>(absoluto));
    d.expoente = static_cast<int>(d.digitos.size()) - 4;
    return d;
}

// Arredonda para `casas` decimais, metade para longe do zero; devolve parte inteira e fração
// (a fração com exatamente `casas` dígitos).
void arredonda(const Decimal& d, int casas, QByteArray& inteira, QByteArray& fracao)
{
    QByteArray todos; // dígitos da parte inteira seguidos de `casas` decimais
    const int manter = d.expoente + casas;
    bool sobe = false;
    if (manter >= 0) {
        for (int i = 0; i < manter; ++i)
            todos += i < d.digitos.size() ? d.digitos.at(i) : '0';
        sobe = manter < d.digitos.size() && d.digitos.at(manter) >= '5';
    }
    if (sobe) {
        int i = static_cast<int>(todos.size()) - 1;
        for (; i >= 0 && todos.at(i) == '9'; --i)
            todos[i] = '0';
        if (i >= 0)
            todos[i] = static_cast<char>(todos.at(i) + 1);
        else
            todos.prepend('1');
    }
    while (todos.size() < casas)
        todos.prepend('0');
    inteira = todos.left(todos.size() - casas);
    fracao = todos.right(casas);
    while (!inteira.isEmpty() && inteira.at(0) == '0')
        inteira.remove(0, 1);
}

QStringList secoes(const QString& mascara)
{
    QStringList r{QString()};
    QChar aspas;
    for (QChar c : mascara) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u';') {
            r.append(QString());
            continue;
        }
        r.last() += c;
    }
    return r;
}

struct Mascara {
    int casasMinimas = 0;
    int casasMaximas = 0;
    int inteirosMinimos = 0;
    int marcadoresInteiros = 0;
    bool agrupa = false;
};

Mascara analisa(const QString& secao)
{
    Mascara m;
    bool decimais = false;
    bool achouZero = false;
    QChar aspas;
    for (QChar c : secao) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u'.') {
            decimais = true;
        } else if (c == u',' && !decimais) {
            m.agrupa = true;
        } else if (c == u'0' || c == u'#') {
            if (decimais) {
                ++m.casasMaximas;
                if (c == u'0')
                    m.casasMinimas = m.casasMaximas;
            } else {
                ++m.marcadoresInteiros;
                achouZero = achouZero || c == u'0';
                if (achouZero)
                    ++m.inteirosMinimos;
            }
        }
    }
    return m;
}

QString aplica(const QString& secao, const Mascara& m, QByteArray inteira, QByteArray fracao,
               bool sinal)
{
    while (inteira.size() < m.inteirosMinimos)
        inteira.prepend('0');
    while (fracao.size() > m.casasMinimas && fracao.endsWith('0'))
        fracao.chop(1);

    const int n = static_cast<int>(inteira.size());
    const int p = m.marcadoresInteiros;
    QString r;
    if (sinal)
        r += u'-';
    auto poeDigito = [&](int i) {
        r += QLatin1Char(inteira.at(i));
        const int restantes = n - 1 - i;
        if (m.agrupa && restantes > 0 && restantes % 3 == 0)
            r += u'.';
    };

    bool decimais = false;
    int marcadorInteiro = 0;
    int marcadorDecimal = 0;
    QChar aspas;
    for (QChar c : secao) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            else
                r += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u'.' && !decimais) {
            decimais = true;
            if (!fracao.isEmpty())
                r += u',';
        } else if (c == u',' && !decimais) {
            // só liga o agrupamento
        } else if ((c == u'0' || c == u'#') && !decimais) {
            const int k = marcadorInteiro++;
            if (k == 0)
                for (int i = 0; i < n - p; ++i)
                    poeDigito(i);
            const int i = n - p + k;
            if (i >= 0)
                poeDigito(i);
        } else if (c == u'0' || c == u'#') {
            if (marcadorDecimal < fracao.size())
                r += QLatin1Char(fracao.at(marcadorDecimal));
            ++marcadorDecimal;
        } else {
            r += c;
        }
    }
    // Máscara sem marcador inteiro (".00"): a parte inteira não nula ainda precisa sair.
    if (p == 0 && n > 0) {
        QString inteiros;
        for (int i = 0; i < n; ++i)
            inteiros += QLatin1Char(inteira.at(i));
        r.insert(sinal ? 1 : 0, inteiros);
    }
    return r;
}

QString formataGeral(const Decimal& d)
{
    // Sem máscara: o formato geral, com até 15 dígitos significativos e vírgula decimal.
    if (d.digitos.isEmpty())
        return QStringLiteral("0");
    QByteArray digitos = d.digitos;
    while (digitos.endsWith('0'))
        digitos.chop(1);
    QString r = d.negativo ? QStringLiteral("-") : QString();
    if (d.expoente <= 0) {
        r += QStringLiteral("0,") + QString(-d.expoente, u'0') + QString::fromLatin1(digitos);
    } else if (d.expoente >= digitos.size()) {
        r += QString::fromLatin1(digitos) + QString(d.expoente - digitos.size(), u'0');
    } else {
        r += QString::fromLatin1(digitos.left(d.expoente)) + u',' +
             QString::fromLatin1(digitos.mid(d.expoente));
    }
    return r;
}

QString formata(const QString& mascara, const Decimal& d)
{
    if (mascara.isEmpty())
        return formataGeral(d);
    const QStringList s = secoes(mascara);
    QString secao = s.at(0);
    Mascara m = analisa(secao);
    QByteArray inteira, fracao;
    arredonda(d, m.casasMaximas, inteira, fracao);
    const bool zero = inteira.isEmpty() && fracao.count('0') == fracao.size();
    bool sinal = d.negativo && !zero;
    if (zero && s.size() > 2 && !s.at(2).isEmpty()) {
        secao = s.at(2);
        sinal = false;
    } else if (d.negativo && !zero && s.size() > 1 && !s.at(1).isEmpty()) {
        secao = s.at(1);
        sinal = false;
    } else {
        return aplica(secao, m, inteira, fracao, sinal);
    }
    m = analisa(secao);
    arredonda(d, m.casasMaximas, inteira, fracao);
    return aplica(secao, m, inteira, fracao, sinal);
}

} // namespace

QString FormatFloat(const QString& mascara, double valor)
{
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return formata(mascara, decimalDe(valor));
}

QString FormatFloat(const QString& mascara, Currency valor)
{
    return formata(mascara, decimalDe(valor));
}
