#pragma once

#include <QString>
#include <QStringList>

namespace fb
{

// Os três comandos com que uma Query de atualizações em cache grava suas linhas pendentes.
// Cada parâmetro recebe o valor da coluna de mesmo nome da linha pendente (nulo quando a
// consulta não tem a coluna); ":OLD_X" recebe o valor que a coluna X tinha quando foi lida.
struct UpdateSql {
    // A chave: alteração e exclusão têm de achar exatamente uma linha por ela, e uma inclusão
    // com ela nula a recebe de volta do gatilho (insert ... returning).
    QString key;
    QString insertSql;
    QString modifySql;
    QString deleteSql;
    // As colunas da inclusão, na ordem do comando.
    QStringList columns;

    // insert into T (C1, ..., Cn) values (:C1, ..., :Cn)
    // update T set C1 = :C1, ..., Cn = :Cn where K = :OLD_K
    // delete from T where K = :OLD_K
    static UpdateSql forTable(const QString& table, const QString& key, const QStringList& columns);
};

} // namespace fb
