#include "StoredProc.h"

#include "Database.h"
#include "Error.h"

namespace fb
{

StoredProc::StoredProc(Database& database, Transaction& transaction)
    : m_database(database), m_transaction(transaction)
{
}

void StoredProc::setStoredProcName(const QString& name)
{
    m_name = name.trimmed().toUpper();
    m_params.clear();
    m_outputs.clear();
    m_inputs = m_database.procedureInputs(m_transaction, m_name);
    for (const QString& p : m_inputs)
        m_params.insert(p, Param());
}

Param& StoredProc::paramByName(const QString& name)
{
    auto it = m_params.find(name.toUpper());
    if (it == m_params.end())
        throw Error(QStringLiteral("Parâmetro '%1' não encontrado em %2").arg(name, m_name));
    return it.value();
}

void StoredProc::execProc()
{
    if (m_name.isEmpty())
        throw Error(QStringLiteral("Procedimento não informado"));
    QString sql = QStringLiteral("execute procedure ") + m_name;
    if (!m_inputs.isEmpty()) {
        QStringList marcadores;
        for (const QString& p : m_inputs)
            marcadores << u':' + p;
        sql += u'(' + marcadores.join(QStringLiteral(", ")) + u')';
    }
    auto statement = m_database.prepare(m_transaction, sql);
    std::vector<Value> valores;
    for (const QString& p : statement->paramNames())
        valores.push_back(m_params.value(p).value());
    // as saídas dizem o que houve: sem perguntar pelas linhas afetadas (mais uma ida e volta)
    Statement::Result r = statement->run(m_transaction, valores, false);
    m_outputs.clear();
    if (!r.rows.empty())
        for (size_t i = 0; i < statement->columns().size(); ++i)
            m_outputs.insert(statement->columns()[i].name.toUpper(), r.rows.front()[i]);
}

Value StoredProc::output(const QString& name) const
{
    auto it = m_outputs.find(name.toUpper());
    if (it == m_outputs.end())
        throw Error(
            QStringLiteral("Parâmetro de saída '%1' não encontrado em %2").arg(name, m_name));
    return it.value();
}

} // namespace fb
