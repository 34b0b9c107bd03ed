#pragma once

#include "Query.h"

#include <QHash>
#include <QString>

namespace fb
{

// Executa um procedimento armazenado (EXECUTE PROCEDURE, com mensagem de saída) e lê os
// parâmetros de saída pelo nome. Os de entrada, quando há, são dados por nome; a ordem vem do
// catálogo do banco.
// Vida útil: não possui a Database nem a Transaction; ambas devem viver mais que ele.
class StoredProc
{
public:
    StoredProc(Database& database, Transaction& transaction);

    void setStoredProcName(const QString& name);
    const QString& storedProcName() const { return m_name; }
    Param& paramByName(const QString& name);
    void execProc();
    // Valor de saída da última execução.
    Value output(const QString& name) const;

private:
    Database& m_database;
    Transaction& m_transaction;
    QString m_name;
    QStringList m_inputs;
    QHash<QString, Param> m_params;
    QHash<QString, Value> m_outputs;
};

} // namespace fb
