#include "Currency.h"

#include <cfenv>
#include <cmath>

Currency Currency::fromDouble(double valor)
{
    // O arredondamento usa o modo corrente da FPU: ao mais próximo, empate para o par.
    return fromEscalado(static_cast<int64_t>(std::nearbyint(valor * Escala)));
}

QString Currency::toSql() const
{
    const bool negativo = m_valor < 0;
    const uint64_t absoluto = negativo ? 0 - static_cast<uint64_t>(m_valor) : m_valor;
    return QStringLiteral("%1%2.%3")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(absoluto / Escala)
        .arg(absoluto % Escala, 4, 10, QLatin1Char('0'));
}
