/*
 * Parses Brazilian-format numbers and dates. Numbers are matched against one pattern and rebuilt
 * in C notation for Qt's locale-independent parsers. Currency without an exponent is built digit
 * by digit into the scaled integer, so no double rounding enters. Integers and dd/mm/yyyy dates
 * have their own checks, and every failure throws ErroConversao with the text shown to the
 * operator.
 */
#include "ConversaoBr.h"

#include "FormatFloat.h"

#include <QRegularExpression>
#include <QStringList>

ErroConversao::ErroConversao(const QString& mensagem) : std::runtime_error(mensagem.toStdString())
{
}

namespace
{

// sinal, dígitos, vírgula e dígitos, expoente opcional
const QRegularExpression& padraoNumero()
{
    // "1.234,5" fails because "." is not allowed. ",5" and "5," match. A lone "-" or "," also
    // matches but is rejected later because both digit groups are empty.
    static const QRegularExpression re(
        QStringLiteral("^([+-]?)([0-9]*)(?:,([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"));
    return re;
}

ErroConversao naoNumero(const QString& texto)
{
    return ErroConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
}

} // namespace

bool TentaTextoParaDouble(const QString& texto, double& valor)
{
    const QString t = texto.trimmed();
    const auto m = padraoNumero().match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    // ",5" becomes "0.5", and "-3,e2" becomes "-3e2" because the empty fraction is left out.
    QString c = m.captured(1) + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2));
    if (!m.captured(3).isEmpty())
        c += u'.' + m.captured(3);
    if (!m.captured(4).isEmpty())
        c += u'e' + m.captured(4);
    bool ok = false;
    valor = c.toDouble(&ok); // QString::toDouble usa sempre a notação C, independente do locale
    return ok;
}

double TextoParaDouble(const QString& texto)
{
    double v = 0;
    if (!TentaTextoParaDouble(texto, v))
        throw naoNumero(texto);
    return v;
}

Currency TextoParaCurrency(const QString& texto)
{
    const QString t = texto.trimmed();
    const auto m = padraoNumero().match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        throw naoNumero(texto);
    // With an exponent the value passes through double, so it is no longer exact to the fourth
    // place.
    if (!m.captured(4).isEmpty())
        return Currency::fromDouble(TextoParaDouble(t));
    const QString inteira = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    // At most 14 integer digits keep the scaled value within int64: 10^14 × 10^4 = 10^18.
    if (inteira.size() > 14)
        throw naoNumero(texto);
    QString fracao = m.captured(3);
    bool sobe = false;
    if (fracao.size() > 4) {
        const QString resto = fracao.mid(4);
        const int primeiro = resto.at(0).digitValue();
        const bool restoAlemDaMetade =
            resto.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        const int ultimo = fracao.at(3).digitValue();
        // Ties go to even: "0,00005" stays 0 because the fourth digit 0 is even. "0,00015" rounds
        // to 0,0002, and "0,000051" rounds up because the rest is past half.
        sobe = primeiro > 5 || (primeiro == 5 && (restoAlemDaMetade || ultimo % 2 == 1));
        fracao = fracao.left(4);
    }
    int64_t v =
        inteira.toLongLong() * Currency::Escala + fracao.leftJustified(4, u'0').toLongLong();
    if (sobe)
        ++v;
    return Currency::fromEscalado(m.captured(1) == QLatin1String("-") ? -v : v);
}

bool TentaTextoParaInteiro(const QString& texto, int& valor)
{
    bool ok = false;
    const QString t = texto.trimmed();
    // Inner spaces are rejected. Base-10 toInt also rejects decimals such as "1,0".
    if (t.isEmpty() || t.contains(u' '))
        return false;
    valor = t.toInt(&ok, 10);
    return ok;
}

int TextoParaInteiro(const QString& texto)
{
    int v = 0;
    if (!TentaTextoParaInteiro(texto, v))
        throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}

QDate TextoParaData(const QString& texto)
{
    const QStringList partes = texto.trimmed().split(u'/');
    bool okDia = false, okMes = false, okAno = false;
    if (partes.size() == 3) {
        const int dia = partes[0].toInt(&okDia);
        const int mes = partes[1].toInt(&okMes);
        int ano = partes[2].toInt(&okAno);
        // Only two-digit years are shifted: "5/3/24" gives 2024 and "5/3/99" gives 1999, while
        // "5/3/024" stays the year 24.
        if (okAno && partes[2].size() <= 2)
            ano += ano < 50 ? 2000 : 1900; // a janela de dois dígitos do programa original
        const QDate d(ano, mes, dia);
        // QDate checks the calendar, so 31/02/2024 throws.
        if (okDia && okMes && okAno && d.isValid())
            return d;
    }
    throw ErroConversao(QStringLiteral("'%1' não é uma data válida").arg(texto));
}

QString DoubleParaTexto(double valor)
{
    return FormatFloat(QString(), valor);
}
