#include "Currency.h"

#include <cfenv>
#include <cmath>

Currency Currency::fromDouble(double valor)
{
    // A conta é feita em precisão estendida, como a FPU fazia no programa original,
    // e o arredondamento usa o modo corrente (ao mais próximo, empate para o par).
    const long double escalado = static_cast<long double>(valor) * Escala;
    return fromEscalado(static_cast<int64_t>(std::nearbyintl(escalado)));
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
