#include "Transaction.h"

#include "Contadores.h"

#include "Api.h"
#include "Database.h"

#include <ibase.h>

namespace fb
{

Transaction::Transaction(Database& database, Lock lock) : m_database(database), m_lock(lock)
{
    m_database.registerTransaction(this);
}

Transaction::~Transaction()
{
    abandon();
    m_database.unregisterTransaction(this);
}

void Transaction::abandon() noexcept
{
    if (!m_handle)
        return;
    api::Status status;
    m_handle->rollback(&status);
    if (status.failed())
        m_handle->release();
    m_handle = nullptr; // rollback bem-sucedido já liberou a interface (Firebird 3)
}

void Transaction::start()
{
    if (m_handle)
        throw Error(QStringLiteral("A transação já está ativa"));
    if (!m_database.connected())
        throw Error(QStringLiteral("Banco de dados não conectado"));
    api::Xpb tpb(Firebird::IXpbBuilder::TPB);
    tpb.tag(isc_tpb_write);
    tpb.tag(isc_tpb_read_committed);
    tpb.tag(isc_tpb_rec_version);
    tpb.tag(m_lock == Lock::Wait ? isc_tpb_wait : isc_tpb_nowait);
    if (m_lock == Lock::Wait && m_database.lockTimeout() > 0)
        tpb.integer(isc_tpb_lock_timeout, m_database.lockTimeout());
    api::Status status;
    FB_CONTA(transacoes);
    FB_RASTREIA("transacao", "inicio");
    ++m_geracao;
    m_handle = m_database.attachment()->startTransaction(&status, tpb.length(), tpb.buffer());
    status.check();
}

Firebird::ITransaction* Transaction::handle()
{
    if (!m_handle)
        start();
    return m_handle;
}

void Transaction::commit()
{
    if (!m_handle)
        return;
    api::Status status;
    FB_CONTA(transacoes);
    FB_CONTA(confirmacoes);
    FB_RASTREIA("transacao", "commit");
    ++m_geracao;
    m_handle->commit(&status);
    status.check(); // em caso de falha a transação continua ativa, como no Firebird
    m_handle = nullptr;
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    api::Status status;
    FB_CONTA(transacoes);
    FB_RASTREIA("transacao", "rollback");
    ++m_geracao;
    m_handle->rollback(&status);
    status.check();
    m_handle = nullptr;
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        return;
    api::Status status;
    FB_CONTA(transacoes);
    FB_CONTA(confirmacoes);
    FB_RASTREIA("transacao", "commit retaining");
    ++m_geracao;
    m_handle->commitRetaining(&status);
    status.check();
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        return;
    api::Status status;
    FB_CONTA(transacoes);
    FB_RASTREIA("transacao", "rollback retaining");
    ++m_geracao;
    m_handle->rollbackRetaining(&status);
    status.check();
}

void Transaction::commitAndRestart()
{
    commit();
    start();
}

} // namespace fb
