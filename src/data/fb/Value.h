#pragma once

#include "Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace fb
{

// Um valor de coluna ou parâmetro: nulo, inteiro, double, Currency (NUMERIC/DECIMAL com até
// quatro casas, exato), texto, data, hora ou data e hora. As conversões seguem o que as telas
// esperam: texto em formato brasileiro (vírgula decimal, data dd/mm/yyyy).
class Value
{
public:
    using Data =
        std::variant<std::monostate, int64_t, double, Currency, QString, QDate, QTime, QDateTime>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : m_data(static_cast<int64_t>(v)) {}
    Value(int64_t v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(Currency v) : m_data(v) {}
    Value(const QString& v) : m_data(v) {}
    Value(const char* v) : m_data(QString::fromUtf8(v)) {}
    Value(const QDate& v);
    Value(const QTime& v);
    Value(const QDateTime& v);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_data); }
    const Data& data() const { return m_data; }

    // Nulo vira 0, texto vazio, data inválida. Conversão impossível lança fb::Error.
    int64_t toInt64() const;
    int toInt() const { return static_cast<int>(toInt64()); }
    double toDouble() const;
    Currency toCurrency() const;
    QString toString() const;
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;

    bool operator==(const Value& o) const;

private:
    Data m_data;
};

} // namespace fb
