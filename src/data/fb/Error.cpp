/*
 * Builds the layer's single exception type and keeps the message both as the std::runtime_error
 * text and as a QString. Classifies Firebird GDS codes into three recovery kinds.
 */
#include "Error.h"

#include <ibase.h>

namespace fb
{

Error::Error(const QString& message, int sqlCode, long gdsCode, Kind kind)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode),
      m_gdsCode(gdsCode), m_kind(kind)
{
}

// Network, shutdown and bad-handle codes mean reconnect; lock, update-conflict and deadlock codes
// mean roll back and retry; any other code, including 0, is Other.
Error::Kind Error::kindOf(long gdsCode)
{
    switch (gdsCode) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_conn_lost:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_bad_db_handle:
        return Kind::ConnectionLost;
    case isc_lock_conflict:
    case isc_lock_timeout:
    case isc_deadlock:
    case isc_update_conflict:
        return Kind::LockConflict;
    default:
        return Kind::Other;
    }
}

} // namespace fb
