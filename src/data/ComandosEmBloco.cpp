#include "ComandosEmBloco.h"

#include "Database.h"
#include "Texto.h"
#include "Transaction.h"

#include <type_traits>

void ComandosEmBloco::declara(const QString& variavel)
{
    m_declaracoes += QStringLiteral("declare variable %1;\n").arg(variavel);
}

void ComandosEmBloco::acrescenta(const QString& comando)
{
    if (m_pendentes >= ComandosPorBloco ||
        (!m_corpo.isEmpty() && m_corpo.size() + comando.size() > TamanhoDoBloco))
        executa();
    m_corpo += comando;
    m_corpo += QStringLiteral(";\n");
    ++m_pendentes;
}

void ComandosEmBloco::executa()
{
    if (m_pendentes == 0)
        return;
    const QString bloco = QStringLiteral("execute block as\n") + m_declaracoes +
                          QStringLiteral("begin\n") + m_corpo + QStringLiteral("end");
    m_corpo.clear();
    m_pendentes = 0;
    m_banco.executeImmediate(m_transacao, bloco);
}

QString ComandosEmBloco::Literal(const fb::Value& valor)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("null");
            else if constexpr (std::is_same_v<T, int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 17);
            else if constexpr (std::is_same_v<T, Currency>)
                return v.toSql();
            else if constexpr (std::is_same_v<T, QString>)
                return AspasSQL(v);
            else if constexpr (std::is_same_v<T, QDate>)
                return QStringLiteral("date '%1'").arg(v.toString(Qt::ISODate));
            else if constexpr (std::is_same_v<T, QTime>)
                return QStringLiteral("time '%1'").arg(v.toString(QStringLiteral("HH:mm:ss.zzz")));
            else
                return QStringLiteral("timestamp '%1'")
                    .arg(v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        },
        valor.data());
}
