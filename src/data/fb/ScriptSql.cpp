#include "ScriptSql.h"

#include "Database.h"
#include "SqlLexico.h"
#include "Transaction.h"

#include <QRegularExpression>

namespace fb
{

QStringList splitScript(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*set\\s+term\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList comandos;
    QString terminador = QStringLiteral(";");
    QString atual;
    const int n = static_cast<int>(script.size());
    for (int i = 0; i < n;) {
        const QChar c = script.at(i);
        if (c == u'\'' || c == u'"') {
            const int j = lexico::depoisDoLiteral(script, i);
            atual += script.mid(i, j - i);
            i = j;
        } else if (const int j = lexico::depoisDoComentario(script, i); j != i) {
            i = j; // comentários não vão ao banco
        } else if (script.mid(i, terminador.size()) == terminador) {
            const QString comando = atual.trimmed();
            atual.clear();
            i += static_cast<int>(terminador.size());
            if (const auto m = setTerm.match(comando); m.hasMatch())
                terminador = m.captured(1);
            else if (!comando.isEmpty())
                comandos << comando;
        } else {
            atual += c;
            ++i;
        }
    }
    if (!atual.trimmed().isEmpty())
        comandos << atual.trimmed();
    return comandos;
}

void runScript(Database& database, Transaction& transaction, const QString& script)
{
    static const QRegularExpression ddl(
        QStringLiteral("^(create|alter|drop|recreate|declare|comment|grant|revoke)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& comando : splitScript(script)) {
        if (comando.compare(QLatin1String("commit"), Qt::CaseInsensitive) == 0) {
            transaction.commit();
            continue;
        }
        database.executeImmediate(transaction, comando);
        if (ddl.match(comando).hasMatch())
            transaction.commit();
    }
    transaction.commit();
}

} // namespace fb
