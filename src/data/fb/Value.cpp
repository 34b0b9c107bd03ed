#include "Value.h"

#include "ConversaoBr.h"
#include "Error.h"
#include "FormatDateTime.h"

#include <cmath>

namespace fb
{

Value::Value(const QDate& v)
{
    if (v.isValid())
        m_data = v;
}

Value::Value(const QTime& v)
{
    if (v.isValid())
        m_data = v;
}

Value::Value(const QDateTime& v)
{
    if (v.isValid())
        m_data = v;
}

namespace
{

Error naoConverte(const QString& texto, const char* tipo)
{
    return Error(
        QStringLiteral("'%1' não pode ser convertido em %2").arg(texto, QString::fromLatin1(tipo)));
}

// Texto só com ponto decimal é notação C (nunca é número brasileiro válido); com vírgula,
// notação brasileira.
Currency textoParaCurrency(const QString& s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return Currency();
    try {
        if (t.contains(u'.') && !t.contains(u','))
            return TextoParaCurrency(QString(t).replace(u'.', u','));
        return TextoParaCurrency(t);
    } catch (const ErroConversao&) {
        throw naoConverte(s, "número");
    }
}

QDateTime textoParaDataHora(const QString& s)
{
    const QString t = s.trimmed();
    for (const char* formato :
         {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "dd.MM.yyyy HH:mm:ss",
          "dd.MM.yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (d.isValid())
            return d;
    }
    throw naoConverte(s, "data");
}

} // namespace

int64_t Value::toInt64() const
{
    struct V {
        int64_t operator()(std::monostate) const { return 0; }
        int64_t operator()(int64_t v) const { return v; }
        int64_t operator()(double v) const { return static_cast<int64_t>(std::llround(v)); }
        int64_t operator()(Currency v) const
        {
            return static_cast<int64_t>(
                std::llround(static_cast<long double>(v.escalado()) / Currency::Escala));
        }
        int64_t operator()(const QString& v) const
        {
            int r = 0;
            if (v.trimmed().isEmpty())
                return 0;
            if (!TentaTextoParaInteiro(v, r))
                throw naoConverte(v, "inteiro");
            return r;
        }
        int64_t operator()(const QDate& v) const { return v.toJulianDay(); }
        int64_t operator()(const QTime&) const
        {
            throw Error(QStringLiteral("hora não é inteiro"));
        }
        int64_t operator()(const QDateTime&) const
        {
            throw Error(QStringLiteral("data e hora não é inteiro"));
        }
    };
    return std::visit(V{}, m_data);
}

double Value::toDouble() const
{
    if (const auto* c = std::get_if<Currency>(&m_data))
        return c->toDouble();
    if (const auto* d = std::get_if<double>(&m_data))
        return *d;
    if (const auto* i = std::get_if<int64_t>(&m_data))
        return static_cast<double>(*i);
    if (const auto* s = std::get_if<QString>(&m_data)) {
        if (s->trimmed().isEmpty())
            return 0;
        if (s->contains(u'.') && !s->contains(u','))
            return TextoParaDouble(QString(*s).replace(u'.', u','));
        double v = 0;
        if (!TentaTextoParaDouble(*s, v))
            throw naoConverte(*s, "número");
        return v;
    }
    if (isNull())
        return 0;
    throw Error(QStringLiteral("data não é número"));
}

Currency Value::toCurrency() const
{
    if (const auto* c = std::get_if<Currency>(&m_data))
        return *c;
    if (const auto* i = std::get_if<int64_t>(&m_data))
        return Currency::fromInteiro(*i);
    if (const auto* s = std::get_if<QString>(&m_data))
        return textoParaCurrency(*s);
    return Currency::fromDouble(toDouble());
}

QString Value::toString() const
{
    struct V {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(int64_t v) const { return QString::number(v); }
        QString operator()(double v) const { return DoubleParaTexto(v); }
        QString operator()(Currency v) const { return DoubleParaTexto(v.toDouble()); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const QDate& v) const
        {
            return FormatDateTime(QStringLiteral("dd/mm/yyyy"), v);
        }
        QString operator()(const QTime& v) const { return v.toString(QStringLiteral("HH:mm:ss")); }
        QString operator()(const QDateTime& v) const
        {
            return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v);
        }
    };
    return std::visit(V{}, m_data);
}

QDate Value::toDate() const
{
    if (const auto* d = std::get_if<QDate>(&m_data))
        return *d;
    if (const auto* dt = std::get_if<QDateTime>(&m_data))
        return dt->date();
    if (const auto* s = std::get_if<QString>(&m_data))
        return s->trimmed().isEmpty() ? QDate() : textoParaDataHora(*s).date();
    if (isNull())
        return QDate();
    throw Error(QStringLiteral("valor não é data"));
}

QTime Value::toTime() const
{
    if (const auto* t = std::get_if<QTime>(&m_data))
        return *t;
    if (const auto* dt = std::get_if<QDateTime>(&m_data))
        return dt->time();
    if (const auto* s = std::get_if<QString>(&m_data)) {
        const QTime t = QTime::fromString(s->trimmed(), QStringLiteral("HH:mm:ss"));
        if (!t.isValid() && !s->trimmed().isEmpty())
            throw naoConverte(*s, "hora");
        return t;
    }
    if (isNull())
        return QTime();
    throw Error(QStringLiteral("valor não é hora"));
}

QDateTime Value::toDateTime() const
{
    if (const auto* dt = std::get_if<QDateTime>(&m_data))
        return *dt;
    if (const auto* d = std::get_if<QDate>(&m_data))
        return QDateTime(*d, QTime(0, 0));
    if (const auto* s = std::get_if<QString>(&m_data))
        return s->trimmed().isEmpty() ? QDateTime() : textoParaDataHora(*s);
    if (isNull())
        return QDateTime();
    throw Error(QStringLiteral("valor não é data e hora"));
}

bool Value::operator==(const Value& o) const
{
    if (isNull() || o.isNull())
        return isNull() && o.isNull();
    if (m_data.index() == o.m_data.index())
        return m_data == o.m_data;
    // números de tipos diferentes comparam pelo valor
    auto numerico = [](const Data& d) {
        return std::holds_alternative<int64_t>(d) || std::holds_alternative<double>(d) ||
               std::holds_alternative<Currency>(d);
    };
    if (numerico(m_data) && numerico(o.m_data))
        return toCurrency() == o.toCurrency();
    return toString() == o.toString();
}

} // namespace fb
