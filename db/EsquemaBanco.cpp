#include "EsquemaBanco.h"

#include "Database.h"
#include "ScriptSql.h"
#include "Transaction.h"

#include <QFile>
#include <stdexcept>

QString TextoEsquema()
{
    // O recurso vive numa biblioteca estática: precisa ser registrado à mão.
    Q_INIT_RESOURCE(schema);
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema.sql não está embutido no programa");
    return QString::fromUtf8(f.readAll());
}

void CriaBancoComEsquema(const QString& nomeBanco, const QString& usuario, const QString& senha)
{
    fb::Database::create(nomeBanco, usuario, senha);
    fb::Database banco;
    banco.connect(nomeBanco, usuario, senha);
    fb::Transaction tr(banco);
    fb::runScript(banco, tr, TextoEsquema());
    tr.commit();
}
