#include "UpdateSql.h"

namespace fb
{

UpdateSql UpdateSql::forTable(const QString& table, const QString& key, const QStringList& columns)
{
    QStringList parametros, atribuicoes;
    for (const QString& c : columns) {
        parametros << u':' + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    const QString chave = key + QStringLiteral(" = :OLD_") + key;
    UpdateSql u;
    u.key = key;
    u.columns = columns;
    u.insertSql =
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", ")));
    u.modifySql = QStringLiteral("update %1 set %2 where %3")
                      .arg(table, atribuicoes.join(QStringLiteral(", ")), chave);
    u.deleteSql = QStringLiteral("delete from %1 where %2").arg(table, chave);
    return u;
}

} // namespace fb
