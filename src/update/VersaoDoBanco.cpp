/*
 * Ensures TAB_PARAMETRO has SCRIPT_RODADO and VERSAO_ERP by looking them up in
 * RDB$RELATION_FIELDS. Missing columns are added with DDL and filled with initial values in the
 * session's transaction. commitRetaining is used so the transaction stays usable for the caller.
 * On a database error it rolls back, rechecks in case another station created the columns, and
 * otherwise throws FalhaVersaoBanco naming the database user.
 */
#include "VersaoDoBanco.h"

#include "ArquivoDeLog.h"
#include "Database.h"
#include "Error.h"
#include "Query.h"
#include "Transaction.h"

namespace
{

bool temColuna(fb::Database& banco, fb::Transaction& tr, const QString& coluna)
{
    fb::Query q(banco, tr);
    // The column names are passed in uppercase, matching how Firebird stores unquoted identifiers
    // in the system tables.
    q.setSql(
        QStringLiteral("select 1 from RDB$RELATION_FIELDS "
                       "where RDB$RELATION_NAME = 'TAB_PARAMETRO' and RDB$FIELD_NAME = :coluna"));
    q.paramByName(QStringLiteral("coluna")).setAsString(coluna);
    q.open();
    return !q.isEmpty();
}

QString usuarioDoBanco(fb::Database& banco)
{
    try {
        // A separate transaction is used and any fb::Error gives an empty name, so fetching the
        // user for the message never adds a second failure.
        fb::Transaction tr(banco);
        fb::Query q(banco, tr);
        q.setSql(QStringLiteral("select current_user from rdb$database"));
        q.open();
        return q.field(0).asString().trimmed();
    } catch (const fb::Error&) {
        return QString();
    }
}

struct Colunas {
    bool script;
    bool versao;
};

Colunas existentes(fb::Database& banco, fb::Transaction& tr)
{
    return {temColuna(banco, tr, QStringLiteral("SCRIPT_RODADO")),
            temColuna(banco, tr, QStringLiteral("VERSAO_ERP"))};
}

void cria(fb::Database& banco, fb::Transaction& tr, Colunas antes)
{
    fb::Query q(banco, tr);
    // uma coluna criada por uma abertura que parou no meio não é criada de novo
    if (!antes.script)
        banco.executeImmediate(
            tr, QStringLiteral("alter table tab_parametro add script_rodado integer"));
    if (!antes.versao)
        banco.executeImmediate(
            tr, QStringLiteral("alter table tab_parametro add VERSAO_ERP varchar(30)"));
    // The added columns are committed before the updates that fill them run.
    tr.commitRetaining();
    if (!antes.script) {
        // MAX over an empty mov_log_atualizacao yields NULL, so script_rodado starts NULL in that
        // case.
        q.setSql(QStringLiteral(" update tab_parametro a set a.script_rodado = (select "
                                "max(a.no_log_atualizacao) from mov_log_atualizacao a)"));
        q.execSQL();
        tr.commitRetaining();
    }
    if (!antes.versao) {
        q.setSql(QStringLiteral(" update tab_parametro a set a.VERSAO_ERP = 'Versao Inicial'"));
        q.execSQL();
        tr.commitRetaining();
    }
}

} // namespace

bool VerificaVersaoBanco(fb::Database& banco, fb::Transaction& transacao)
{
    const Colunas antes = existentes(banco, transacao);
    // Only VERSAO_ERP decides. When it exists, nothing is done, even if SCRIPT_RODADO is missing.
    if (antes.versao)
        return false;
    try {
        cria(banco, transacao, antes);
        qCInfo(lcCaixa) << "colunas de versão criadas em TAB_PARAMETRO";
        return true;
    } catch (const fb::Error& e) {
        // Rolls back the work since the last commitRetaining and keeps the transaction open for
        // the recheck and for the caller.
        transacao.rollbackRetaining();
        // outro caixa abrindo ao mesmo tempo pode tê-las criado primeiro
        if (existentes(banco, transacao).versao)
            return false;
        qCWarning(lcCaixa).noquote() << "as colunas de versão não foram criadas:" << e.message();
        // Read after the rollback, on its own transaction, so that "deste caixa" appears when even
        // this query fails.
        const QString usuario = usuarioDoBanco(banco);
        throw FalhaVersaoBanco(
            QStringLiteral("O banco de dados não tem as colunas SCRIPT_RODADO e VERSAO_ERP da "
                           "tabela TAB_PARAMETRO, e o usuário do banco %1 não pôde criá-las. "
                           "Abra o caixa uma vez com o usuário dono do banco (SYSDBA) ou peça à "
                           "retaguarda que atualize o banco. O caixa funciona sem elas.\r\r"
                           "Mensagem do banco: %2")
                .arg(usuario.isEmpty() ? QStringLiteral("deste caixa") : usuario, e.message()));
    }
}
