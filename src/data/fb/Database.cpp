/*
 * Manages one Firebird attachment: connect opens it through the shared provider and stores the
 * name and credentials so that reconnect can repeat the call after release has dropped a dead
 * link. Prepared statements are kept in an LRU cache: m_statements is a list ordered by use, and
 * m_statementIndex maps each SQL text to its node. Procedure input names are cached per
 * connection. Transactions register themselves here, so disconnect can abandon them and empty both
 * caches before it detaches. m_generation rises on each successful connect, so objects prepared on
 * an earlier attachment can be recognised.
 */
#include "Database.h"

#include "Contadores.h"

#include "Api.h"
#include "Query.h"
#include "Statement.h"
#include "Transaction.h"

#include <ibase.h>

namespace fb
{

namespace
{

// Upper bound on cached statements: preparing the 257th distinct text evicts the least recently
// used one.
constexpr size_t StatementCacheSize = 256;

// connect, create and drop all build their parameter block here; lc_ctype UTF8 makes the
// connection character set match the toUtf8 bytes sent for every name and SQL text.
void fillDpb(api::Xpb& dpb, const QString& user, const QString& password)
{
    dpb.string(isc_dpb_user_name, user.toUtf8());
    dpb.string(isc_dpb_password, password.toUtf8());
    dpb.string(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    // Goes through release so that a failed detach of a lost connection never throws out of the
    // destructor.
    release();
}

Firebird::IAttachment* Database::attachment() const
{
    // Every server call reaches the attachment through here, so use before connect or after a
    // failed reconnect throws Error instead of dereferencing null.
    if (!m_attachment)
        throw Error(QStringLiteral("Banco de dados não conectado"));
    return m_attachment;
}

void Database::connect(const QString& databaseName, const QString& user, const QString& password)
{
    // Refuses a second connect rather than overwrite a live attachment.
    if (m_attachment)
        throw Error(QStringLiteral("O banco de dados já está conectado"));
    api::Xpb dpb(Firebird::IXpbBuilder::DPB);
    fillDpb(dpb, user, password);
    api::Status status;
    const QByteArray nome = databaseName.toUtf8();
    m_attachment =
        api::provider()->attachDatabase(&status, nome.constData(), dpb.length(), dpb.buffer());
    // On failure the pointer is reset before check() throws, so connected() stays false and the
    // previous name, credentials and generation are kept.
    if (status.failed()) {
        m_attachment = nullptr;
        status.check();
    }
    // Stored only after success; reconnect reuses exactly these values.
    m_name = databaseName;
    m_user = user;
    m_password = password;
    ++m_generation;
}

void Database::release() noexcept
{
    // disconnect throws only after it has already nulled the attachment, so swallowing the error
    // still leaves the object disconnected.
    try {
        disconnect();
    } catch (const Error&) {
        // a conexão já estava perdida: disconnect largou tudo e segue desconectado
    }
}

void Database::reconnect()
{
    release();
    // If this throws, m_name and the credentials are unchanged, so a later reconnect can retry.
    connect(m_name, m_user, m_password);
}

void Database::discardTransactions() noexcept
{
    // Only tells each registered transaction to drop itself; the attachment is not used, so this
    // also works on a dead connection.
    for (Transaction* t : m_transactions)
        t->abandon();
}

bool Database::alive()
{
    // No attachment means not alive without any round trip; a failed ping is turned into false,
    // never thrown.
    if (!m_attachment)
        return false;
    api::Status status;
    m_attachment->ping(&status);
    return !status.failed();
}

void Database::disconnect()
{
    if (!m_attachment)
        return;
    // Transactions are abandoned and cached statements freed while the attachment still exists,
    // because both belong to it.
    for (Transaction* t : m_transactions)
        t->abandon();
    // The index holds iterators into m_statements, so both are emptied together.
    m_statementIndex.clear();
    m_statements.clear(); // libera os comandos antes de desligar
    m_procedureInputs.clear();
    api::Status status;
    m_attachment->detach(&status);
    // A failed detach releases the interface, clears the pointer and then throws; the final
    // assignment is reached only on success.
    if (status.failed()) {
        // conexão perdida: libera a interface e segue desconectado
        m_attachment->release();
        m_attachment = nullptr;
        status.check();
    }
    m_attachment = nullptr;
}

// The new file always uses SQL dialect 3; its attachment is detached at once, so create leaves no
// open connection.
void Database::create(const QString& databaseName, const QString& user, const QString& password,
                      const QString& defaultCharset, int pageSize)
{
    api::Xpb dpb(Firebird::IXpbBuilder::DPB);
    fillDpb(dpb, user, password);
    dpb.string(isc_dpb_set_db_charset, defaultCharset.toUtf8());
    dpb.integer(isc_dpb_page_size, pageSize);
    dpb.integer(isc_dpb_sql_dialect, 3);
    api::Status status;
    const QByteArray nome = databaseName.toUtf8();
    Firebird::IAttachment* att =
        api::provider()->createDatabase(&status, nome.constData(), dpb.length(), dpb.buffer());
    status.check();
    att->detach(&status);
    if (status.failed()) {
        att->release();
        status.check();
    }
}

// Attaches with the given credentials and drops the file; on a failed drop the interface is
// released before the error is thrown.
void Database::drop(const QString& databaseName, const QString& user, const QString& password)
{
    api::Xpb dpb(Firebird::IXpbBuilder::DPB);
    fillDpb(dpb, user, password);
    api::Status status;
    const QByteArray nome = databaseName.toUtf8();
    Firebird::IAttachment* att =
        api::provider()->attachDatabase(&status, nome.constData(), dpb.length(), dpb.buffer());
    status.check();
    att->dropDatabase(&status);
    if (status.failed()) {
        att->release();
        status.check();
    }
}

void Database::executeImmediate(Transaction& transaction, const QString& sql)
{
    api::Status status;
    const QByteArray texto = sql.toUtf8();
    FB_CONTA(execucoes);
    FB_RASTREIA("executa", sql.simplified());
    // Dialect 3 with no input or output metadata: the text cannot carry parameters or return rows.
    attachment()->execute(&status, transaction.handle(), 0, texto.constData(), 3, nullptr, nullptr,
                          nullptr, nullptr);
    status.check();
}

// Cache hit: splice moves the node to the front without invalidating the iterator stored in the
// index, and the transaction argument goes unused. Miss: constructing Statement prepares it, and
// m_prepareCount counts this. With 256 entries, a new text makes 257, so the back entry is removed
// from the index and popped. The key is the exact text, so texts differing only in spacing are
// cached separately.
std::shared_ptr<Statement> Database::prepare(Transaction& transaction, const QString& sql)
{
    if (auto it = m_statementIndex.find(sql); it != m_statementIndex.end()) {
        m_statements.splice(m_statements.begin(), m_statements, it.value());
        return m_statements.front().second;
    }
    auto statement = std::make_shared<Statement>(*this, transaction, sql);
    ++m_prepareCount;
    m_statements.emplace_front(sql, statement);
    m_statementIndex.insert(sql, m_statements.begin());
    if (m_statements.size() > StatementCacheSize) {
        m_statementIndex.remove(m_statements.back().first);
        m_statements.pop_back();
    }
    return statement;
}

QStringList Database::procedureInputs(Transaction& transaction, const QString& procedure)
{
    // Trimmed and upper-cased, so " venda " and "VENDA" share one entry.
    const QString nome = procedure.trimmed().toUpper();
    if (auto it = m_procedureInputs.constFind(nome); it != m_procedureInputs.constEnd())
        return it.value();
    Query entradas(*this, transaction);
    // Parameter type 0 selects the inputs, in declaration order.
    entradas.setSql(QStringLiteral("select trim(rdb$parameter_name) from rdb$procedure_parameters "
                                   "where rdb$procedure_name = :nome and rdb$parameter_type = 0 "
                                   "order by rdb$parameter_number"));
    entradas.paramByName(QStringLiteral("nome")).setAsString(nome);
    entradas.open();
    QStringList lista;
    for (; !entradas.eof(); entradas.next())
        lista << entradas.field(0).asString();
    // An empty list (unknown procedure) is cached as well and will not be queried again.
    m_procedureInputs.insert(nome, lista);
    return lista;
}

// The default threshold is QtWarningMsg, so the debug trace in FB_RASTREIA stays off unless
// logging rules enable it.
Q_LOGGING_CATEGORY(lcChamadas, "pdv.fb.chamadas", QtWarningMsg)

} // namespace fb

#ifdef PDV_MEDIDAS
fb::Contadores& fb::contadores()
{
    // Function-local static: one set of counters for the whole process, built on first use.
    static Contadores c;
    return c;
}
#endif
