#pragma once

#include <QString>
#include <QStringList>

namespace fb
{

class Database;
class Transaction;

// Divide um script no formato do isql em comandos: ";" termina cada um, "set term X ;" troca
// o terminador (para os corpos PSQL), comentários e literais são respeitados.
QStringList splitScript(const QString& script);

// Roda o script comando a comando na transação, com commit depois de cada DDL (como o isql
// com AUTODDL) e nos "commit" do próprio script.
void runScript(Database& database, Transaction& transaction, const QString& script);

} // namespace fb
