/*
 * Formats Brazilian CPF and CNPJ numbers and computes their check digits. CompletaCPF and
 * CompletaCNPJ take the base digits and append two modulo-11 digits, the second computed over the
 * first. Validation rebuilds the number from its prefix and compares it with the whole input.
 */
#include "Documentos.h"

#include "Texto.h"

#include <initializer_list>

namespace
{

bool soDigitos(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Dígito verificador da Receita: 11 − (S mod 11), ou 0 quando o resto é 0 ou 1.
QChar digitoModulo11(const QString& digitos, std::initializer_list<int> pesos)
{
    int soma = 0;
    int i = 0;
    for (int peso : pesos)
        soma += digitos.at(i++).digitValue() * peso;
    const int resto = soma % 11;
    return QLatin1Char(static_cast<char>('0' + (resto > 1 ? 11 - resto : 0)));
}

} // namespace

QString FormataCPFCNPJ(const QString& s)
{
    const QString t = TiraMascara(s).trimmed();
    if (t.isEmpty())
        return t;
    // Fourteen or more characters are formatted as CNPJ: "12345678000195" becomes
    // "12.345.678/0001-95". Shorter input is formatted as CPF.
    if (t.size() > 13)
        return t.mid(0, 2) + u'.' + t.mid(2, 3) + u'.' + t.mid(5, 3) + u'/' + t.mid(8, 4) + u'-' +
               t.mid(12, 2);
    return t.mid(0, 3) + u'.' + t.mid(3, 3) + u'.' + t.mid(6, 3) + u'-' + t.mid(9, 2);
}

QString CompletaCPF(const QString& noveDigitos)
{
    QString r = noveDigitos.left(9);
    r += digitoModulo11(r, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    r += digitoModulo11(r, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return r;
}

QString CompletaCNPJ(const QString& dozeDigitos)
{
    QString r = dozeDigitos.left(12);
    r += digitoModulo11(r, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    r += digitoModulo11(r, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return r;
}

bool ValidaCPF(const QString& s)
{
    // The rebuild always has 11 characters, so only an 11-digit input can be equal to it.
    return s.size() >= 9 && soDigitos(s) && CompletaCPF(s) == s;
}

bool ValidaCNPJ(const QString& s)
{
    return s.size() >= 12 && soDigitos(s) && CompletaCNPJ(s) == s;
}

QString CodigoComDigito(const QString& s)
{
    if (!soDigitos(s))
        return QString();
    // "123" is padded to "000000123", and longer input keeps its first nine digits. The digit is
    // appended to the original text, and a remainder of 10 becomes 0.
    const QString nove = s.rightJustified(9, QLatin1Char('0')).left(9);
    static constexpr int pesos[9] = {2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += nove.at(i).digitValue() * pesos[i];
    const int resto = soma % 11;
    return s + QString::number(resto == 10 ? 0 : resto);
}
