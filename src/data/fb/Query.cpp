/*
 * Keeps a query's whole result in memory: open runs a statement from the Database cache and copies
 * every row, or one page, into m_rows, and each Row holds its original and current values plus a
 * pending mark. Navigation moves an index over m_rows and fetches the next page when it reaches
 * the loaded end. Editing goes through m_buffer: insert, append and edit fill it, Field::setValue
 * writes to it, and post copies it back into m_rows. When the query is not cached it writes
 * through the update commands at once; otherwise the row stays pending for applyUpdates. Field
 * reads the current row of its query by column index.
 */
#include "Query.h"

#include "Database.h"
#include "Error.h"
#include "FormatDateTime.h"
#include "FormatFloat.h"
#include "Transaction.h"
#include "UpdateSql.h"

#include <firebird/Interface.h>
#include <limits>

namespace fb
{

namespace
{

// O valor no tipo natural da coluna, como os campos dos componentes guardavam.
Value coerce(const Value& v, const ColumnInfo& c)
{
    // Null stays null whatever the column type.
    if (v.isNull())
        return v;
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A nonzero scale means a fixed-point column, so the value becomes Currency instead of an
        // integer.
        return c.scale == 0 ? Value(v.toInt64()) : Value(v.toCurrency());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return v.toDouble();
    case SQL_TYPE_DATE:
        return v.toDate();
    case SQL_TYPE_TIME:
        return v.toTime();
    case SQL_TIMESTAMP:
        return v.toDateTime();
    case SQL_BOOLEAN:
        // Booleans are stored as the integers 1 and 0.
        return v.toInt64() != 0 ? 1 : 0;
    default:
        return v.toString();
    }
}

const Value& nullValue()
{
    // Static so that currentValue can return a reference even when there is no row.
    static const Value nulo;
    return nulo;
}

} // namespace

// ---------------------------------------------------------------- Field

const QString& Field::name() const
{
    return m_query->m_columns.at(m_index).name;
}

const ColumnInfo& Field::info() const
{
    return m_query->m_columns.at(m_index);
}

Value Field::value() const
{
    return m_query->currentValue(m_index);
}

QString Field::displayText() const
{
    const Value v = value();
    const QString formato = m_query->displayFormat(name());
    // A null value, or a column with no display format, falls back to plain text.
    if (v.isNull() || formato.isEmpty())
        return v.toString();
    const auto& d = v.data();
    // Currency has its own FormatFloat overload and is formatted without conversion to double.
    if (const auto* c = std::get_if<Currency>(&d))
        return FormatFloat(formato, *c);
    if (std::holds_alternative<int64_t>(d) || std::holds_alternative<double>(d))
        return FormatFloat(formato, v.toDouble());
    // A QDate is widened to QDateTime; time and text values ignore the format.
    if (std::holds_alternative<QDate>(d) || std::holds_alternative<QDateTime>(d))
        return FormatDateTime(formato, v.toDateTime());
    return v.toString();
}

void Field::setValue(const Value& v)
{
    // The value is converted to the column's own type first, so the buffer keeps one
    // representation per column.
    m_query->setCurrentValue(m_index, coerce(v, info()));
}

// ---------------------------------------------------------------- Query

Query::Query(Database& database, Transaction& transaction)
    : m_database(database), m_transaction(&transaction)
{
}

Query::~Query() = default;

void Query::setSql(const QString& text)
{
    // The same text is a no-op, so an open result and the parameter values survive. Any other text
    // closes the query and resets every parameter.
    if (text == m_sql)
        return;
    close();
    m_sql = text;
    m_statement.reset();
    m_paramOrder = parseNamedParams(text).names;
    m_params.clear();
    for (const QString& n : m_paramOrder)
        m_params.insert(n, Param());
}

void Query::addSql(const QString& line)
{
    // Each line goes through setSql, so every addition closes the query and clears the parameters.
    setSql(m_sql.isEmpty() ? line : m_sql + u'\n' + line);
}

Param& Query::paramByName(const QString& name)
{
    // Parameter names are looked up upper-cased.
    auto it = m_params.find(name.toUpper());
    if (it == m_params.end())
        throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    return it.value();
}

QStringList Query::paramNames() const
{
    QStringList r;
    // A name used twice in the text is listed once, in the order of its first use.
    for (const QString& n : m_paramOrder)
        if (!r.contains(n))
            r << n;
    return r;
}

void Query::setTransaction(Transaction& transaction)
{
    // Refuses the switch while rows are loaded.
    if (active())
        throw Error(QStringLiteral("Não é possível trocar a transação de uma consulta aberta"));
    m_transaction = &transaction;
}

std::vector<Value> Query::paramValues(const Statement& statement) const
{
    std::vector<Value> valores;
    // Values follow the statement's parameter order; a name missing from m_params yields a default
    // Param's value.
    for (const QString& n : statement.paramNames())
        valores.push_back(m_params.value(n).value());
    return valores;
}

void Query::open()
{
    openRows(-1);
}

void Query::openEmpty()
{
    openRows(0);
}

void Query::openPaged(int linhas)
{
    // Zero or negative means no paging: everything is read at once.
    openRows(linhas > 0 ? linhas : -1);
}

namespace
{

// Names of the range parameters appended to paged statements; readPage fills them itself instead
// of taking them from m_params.
const QString PaginaDe = QStringLiteral("PDV_PAGINA_DE");
const QString PaginaAte = QStringLiteral("PDV_PAGINA_ATE");

} // namespace

void Query::openRows(int linhas)
{
    // An open query is not run again; close it first to refresh.
    if (active())
        return;
    // The hook runs before the empty-SQL check, so it may still set the text.
    if (onBeforeOpen)
        onBeforeOpen(*this);
    if (m_sql.trimmed().isEmpty())
        throw Error(QStringLiteral("Comando SQL vazio"));
    std::vector<std::vector<Value>> linhasLidas;
    unsigned afetadas = 0;
    m_page = linhas;
    m_more = false;
    // Prepares only, to learn the columns; nothing is run and no rows are read.
    if (linhas == 0) { // openEmpty
        m_statement = m_database.prepare(*m_transaction, m_sql);
        if (!m_statement->returnsCursor())
            throw Error(QStringLiteral("O comando não devolve linhas"));
    } else if (linhas > 0) {
        // Cada página é um comando que o banco para de ler no fim dela (ROWS): um cursor deixado
        // aberto pelo servidor buscaria adiante linhas que ninguém pediu.
        m_statement =
            m_database.prepare(*m_transaction, QStringLiteral("select * from (\n") + m_sql +
                                                   QStringLiteral("\n) rows :") + PaginaDe +
                                                   QStringLiteral(" to :") + PaginaAte);
        // For a page of 50 this asks for rows 1 to 51; see readPage.
        linhasLidas = readPage(1, linhas);
        afetadas = static_cast<unsigned>(linhasLidas.size());
    } else {
        m_statement = m_database.prepare(*m_transaction, m_sql);
        // Rejects commands that have neither a cursor nor output columns, such as a plain update.
        if (!m_statement->returnsCursor() && m_statement->columns().empty())
            throw Error(QStringLiteral("O comando não devolve linhas; use execSQL"));
        // um comando com RETURNING ou um procedimento: a linha de saída já diz o que houve
        Statement::Result r = m_statement->run(*m_transaction, paramValues(*m_statement),
                                               m_statement->returnsCursor());
        linhasLidas = std::move(r.rows);
        // With a cursor the count comes from the statement; without one, each output row is one
        // affected row.
        afetadas =
            m_statement->returnsCursor() ? r.affected : static_cast<unsigned>(linhasLidas.size());
    }
    m_columns = m_statement->columns();
    m_columnIndex.clear();
    // The index is upper-cased; with duplicate column names the first one wins.
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
        if (!m_columnIndex.contains(m_columns[i].name.toUpper()))
            m_columnIndex.insert(m_columns[i].name.toUpper(), i);
    m_rows.clear();
    m_deleted.clear();
    m_rows.reserve(linhasLidas.size());
    appendRows(linhasLidas);
    m_state = State::Browse;
    m_rowsAffected = afetadas;
    // Clears any pending lazy count from execSQL, so rowsAffected returns the value set here.
    m_afetadasDe.reset();
    first();
}

// ROWS m TO n includes both ends, so asking for primeira + linhas reads one row past the page.
// With primeira 1 and linhas 50 the query asks for rows 1 to 51; if 51 come back, m_more is set,
// the extra row is dropped and m_nextRow becomes 51. With linhas -1 the end is INT_MAX and m_more
// stays false.
std::vector<std::vector<Value>> Query::readPage(int primeira, int linhas)
{
    // uma linha a mais diz se há outra página depois desta
    const int ultima = linhas < 0 ? std::numeric_limits<int>::max() : primeira + linhas;
    std::vector<Value> valores;
    for (const QString& n : m_statement->paramNames())
        valores.push_back(n == PaginaDe    ? Value(primeira)
                          : n == PaginaAte ? Value(ultima)
                                           : m_params.value(n).value());
    std::vector<std::vector<Value>> lidas = m_statement->run(*m_transaction, valores).rows;
    m_more = linhas >= 0 && static_cast<int>(lidas.size()) > linhas;
    if (m_more)
        lidas.pop_back();
    m_nextRow = primeira + static_cast<int>(lidas.size());
    return lidas;
}

int Query::fetchMore(int linhas)
{
    // A fully read result, or one opened without paging, never fetches again.
    if (!active() || !m_more)
        return 0;
    std::vector<std::vector<Value>> novas = readPage(m_nextRow, linhas);
    const int trazidas = static_cast<int>(novas.size());
    appendRows(novas);
    m_rowsAffected += static_cast<unsigned>(trazidas);
    // New rows make the position that was at the end no longer the last one.
    if (trazidas > 0)
        m_eof = false;
    return trazidas;
}

void Query::appendRows(std::vector<std::vector<Value>>& linhas)
{
    // Each inner vector is moved from: the caller's rows are left empty.
    for (auto& linha : linhas) {
        Row row;
        row.original = linha;
        row.current = std::move(linha);
        m_rows.push_back(std::move(row));
    }
}

void Query::close()
{
    // Columns and the statement stay, so field names still resolve, but reading a value now
    // throws.
    m_more = false;
    m_state = State::Inactive;
    m_rows.clear();
    m_deleted.clear();
    m_cursor = 0;
    m_eof = m_bof = true;
}

void Query::execSQL()
{
    if (m_sql.trimmed().isEmpty())
        throw Error(QStringLiteral("Comando SQL vazio"));
    close();
    // close() first, so a result left open by the same object does not survive the command.
    m_statement = m_database.prepare(*m_transaction, m_sql);
    m_statement->run(*m_transaction, paramValues(*m_statement), false);
    m_rowsAffected = 0;
    // The affected count is not asked for here; the statement and its execution count are
    // remembered so that rowsAffected can ask the server later.
    m_afetadasDe = m_statement;
    m_execucaoAfetadas = m_statement->executions();
}

unsigned Query::rowsAffected() const
{
    // The count is fetched at most once: exchange clears the pending statement, and later calls
    // return the stored number. If the statement ran again in between, this throws, and later
    // calls return 0.
    if (m_afetadasDe) {
        const std::shared_ptr<Statement> comando = std::exchange(m_afetadasDe, nullptr);
        // o comando preparado é do cache e outra consulta pode tê-lo rodado depois: o número
        // dele já não seria o desta execução
        if (comando->executions() != m_execucaoAfetadas)
            throw Error(QStringLiteral("O número de linhas afetadas não está mais disponível: o "
                                       "comando rodou de novo"));
        m_rowsAffected = comando->affectedRecords();
    }
    return m_rowsAffected;
}

void Query::requireActive() const
{
    if (!active())
        throw Error(QStringLiteral("A consulta não está aberta"));
}

void Query::checkNotEditing() const
{
    if (m_state == State::Insert || m_state == State::Edit)
        throw Error(QStringLiteral("A consulta está em inserção ou edição"));
}

void Query::first()
{
    // Leaving the row posts any edit first, so navigation can throw a write error.
    checkBrowseMode();
    m_cursor = 0;
    m_bof = true;
    m_eof = m_rows.empty();
}

void Query::next()
{
    checkBrowseMode();
    // At the last loaded row this fetches one more page; without paging m_more is false and
    // nothing is read.
    if (m_cursor + 1 >= static_cast<int>(m_rows.size()))
        fetchMore(m_page);
    if (m_cursor + 1 < static_cast<int>(m_rows.size())) {
        ++m_cursor;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    checkBrowseMode();
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void Query::last()
{
    checkBrowseMode();
    // Loads every remaining page before moving to the end.
    fetchMore(-1);
    m_cursor = m_rows.empty() ? 0 : static_cast<int>(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
}

void Query::moveTo(int row)
{
    checkBrowseMode();
    // Out-of-range rows are ignored and the position stays unchanged.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_cursor = row;
    m_eof = m_bof = false;
}

Value Query::valueAt(int row, const QString& fieldName) const
{
    const int c = indexOf(fieldName);
    // No state check: an unknown field or an invalid row gives null, and the stored row is read,
    // not an edit in progress.
    if (c < 0 || row < 0 || row >= static_cast<int>(m_rows.size()))
        return Value();
    return m_rows[row].current[c];
}

bool Query::locate(const QString& fieldName, const Value& value)
{
    requireActive();
    checkBrowseMode();
    const int c = indexOf(fieldName);
    if (c < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(fieldName));
    // Linear search from the first row; the first value that compares equal wins.
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (m_rows[i].current[c] == value) {
            m_cursor = i;
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

int Query::indexOf(const QString& name) const
{
    return m_columnIndex.value(name.toUpper(), -1);
}

Field Query::fieldByName(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return Field(*this, i);
}

QStringList Query::fieldNames() const
{
    QStringList r;
    for (const auto& c : m_columns)
        r << c.name;
    return r;
}

void Query::setDisplayFormat(const QString& fieldName, const QString& format)
{
    m_displayFormats.insert(fieldName.toUpper(), format);
}

QString Query::displayFormat(const QString& fieldName) const
{
    return m_displayFormats.value(fieldName.toUpper());
}

void Query::setDisplayLabel(const QString& fieldName, const QString& label)
{
    m_displayLabels.insert(fieldName.toUpper(), label);
}

QString Query::displayLabel(const QString& fieldName) const
{
    return m_displayLabels.value(fieldName.toUpper(), fieldName);
}

const Value& Query::currentValue(int index) const
{
    // Ler um campo de uma consulta fechada é um engano de quem chama: dar nulo esconderia o erro.
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("A consulta está fechada: o campo %1 não pode ser lido")
                        .arg(m_columns.at(index).name));
    // During insert or edit, fields read the buffer, not the stored row.
    if (m_state == State::Insert || m_state == State::Edit)
        return m_buffer.current.at(index);
    // An open but empty result reads as null rather than throwing.
    if (m_rows.empty())
        return nullValue();
    return m_rows.at(m_cursor).current.at(index);
}

void Query::setCurrentValue(int index, const Value& v)
{
    if (m_state != State::Insert && m_state != State::Edit)
        throw Error(QStringLiteral("A consulta não está em inserção ou edição"));
    m_buffer.current.at(index) = v;
}

void Query::checkBrowseMode()
{
    // Leaving insert or edit always means posting; a failed write throws from here and the query
    // stays in insert or edit.
    if (m_state == State::Insert || m_state == State::Edit)
        post();
}

void Query::beginInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    m_buffer = Row();
    m_buffer.current.assign(m_columns.size(), Value());
    m_buffer.original = m_buffer.current;
    m_buffer.pending = Pending::Inserted;
    // insert puts the row before the current one; append, or insert on an empty result, puts it at
    // the end.
    m_insertAt = atEnd || m_rows.empty() ? static_cast<int>(m_rows.size()) : m_cursor;
    m_state = State::Insert;
    // The hook runs after the state is Insert, so it can set field values.
    if (onNewRecord)
        onNewRecord(*this);
}

void Query::insert()
{
    beginInsert(false);
}

void Query::append()
{
    beginInsert(true);
}

void Query::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_rows.empty())
        throw Error(QStringLiteral("Não há registro para editar"));
    // The buffer is a copy, so cancel only has to change the state.
    m_buffer = m_rows.at(m_cursor);
    m_state = State::Edit;
}

void Query::post()
{
    if (m_state != State::Insert && m_state != State::Edit)
        return;
    // A copy: if applyPending throws, m_buffer still holds what was typed.
    Row row = m_buffer;
    // Editing a row that is still a pending insert keeps it marked Inserted.
    if (m_state == State::Edit && row.pending == Pending::None)
        row.pending = Pending::Modified;
    // On success applyPending marks the row clean; in cached mode it stays pending for
    // applyUpdates.
    if (!m_cached && m_update)
        applyPending(row); // falha: a consulta continua em inserção/edição com o que foi digitado
    if (m_state == State::Insert) {
        m_rows.insert(m_rows.begin() + m_insertAt, std::move(row));
        m_cursor = m_insertAt;
    } else {
        m_rows.at(m_cursor) = std::move(row);
    }
    m_state = State::Browse;
    m_eof = m_bof = false;
}

void Query::cancel()
{
    // Discards the edit by leaving the stored row as it was; an insert never reaches m_rows.
    if (m_state == State::Insert || m_state == State::Edit)
        m_state = State::Browse;
}

void Query::remove()
{
    requireActive();
    // Deleting during insert just drops the new row.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_rows.empty())
        throw Error(QStringLiteral("Não há registro para excluir"));
    Row row = std::move(m_rows.at(m_cursor));
    m_rows.erase(m_rows.begin() + m_cursor);
    // A pending insert was never written, so it simply disappears. Otherwise an immediate delete
    // puts the row back if it fails, and in cached mode the row waits in m_deleted.
    if (row.pending != Pending::Inserted) {
        if (!m_cached && m_update) {
            try {
                applyOneRow(m_update->deleteSql, row);
            } catch (...) {
                m_rows.insert(m_rows.begin() + m_cursor, std::move(row));
                throw;
            }
        } else {
            m_deleted.push_back(std::move(row));
        }
    }
    // Removing the last row moves the position to the new last row.
    if (m_cursor >= static_cast<int>(m_rows.size()))
        m_cursor = qMax(0, static_cast<int>(m_rows.size()) - 1);
    m_eof = m_rows.empty();
}

bool Query::updatesPending() const
{
    if (!m_deleted.empty())
        return true;
    for (const Row& r : m_rows)
        if (r.pending != Pending::None)
            return true;
    return false;
}

// Parameters take their values by name: OLD_X takes the original value of column X, any other name
// takes the current value, and a name without a column gets null. For example, "update t set preco
// = :PRECO where id = :OLD_ID" updates using the key as it was read.
Statement::Result Query::applyRow(const QString& sql, const Row& row, bool contaAfetadas)
{
    if (sql.trimmed().isEmpty())
        throw Error(QStringLiteral("Comando de atualização não definido"));
    auto statement = m_database.prepare(*m_transaction, sql);
    std::vector<Value> valores;
    for (const QString& nome : statement->paramNames()) {
        const bool antigo = nome.startsWith(QLatin1String("OLD_"));
        const int c = indexOf(antigo ? nome.mid(4) : nome);
        if (c < 0)
            valores.emplace_back();
        else
            valores.push_back(antigo ? row.original.at(c) : row.current.at(c));
    }
    return statement->run(*m_transaction, valores, contaAfetadas);
}

// Alteração e exclusão gravam uma linha pela chave: nenhuma quer dizer que outro caixa a
// excluiu (ou mudou a chave) depois da leitura, e a gravação não pode passar por feita.
void Query::applyOneRow(const QString& sql, const Row& row)
{
    // Without a key column the server's count of affected rows is used.
    const int c = m_update->key.isEmpty() ? -1 : indexOf(m_update->key);
    unsigned afetadas = 0;
    if (c < 0) {
        afetadas = applyRow(sql, row).affected;
    } else {
        // a chave devolvida pelo próprio comando diz se a linha foi gravada, sem mais uma ida e
        // volta para contar (nenhuma linha: a chave volta nula)
        const Statement::Result r =
            applyRow(sql + QStringLiteral(" returning ") + m_update->key, row, false);
        // One returned non-null key counts as one row; no row or a null key counts as zero.
        afetadas = !r.rows.empty() && !r.rows.front().empty() && !r.rows.front().front().isNull();
    }
    if (afetadas != 1)
        throw Error(QStringLiteral("O registro foi alterado ou excluído por outra estação "
                                   "(%1 linhas afetadas em vez de 1). Leia-o de novo e repita.")
                        .arg(afetadas));
}

// Inclusão com a chave nula: o gatilho do banco a preenche e ela volta pelo RETURNING, para a
// linha na memória ter a chave que foi gravada.
void Query::applyInsert(Row& row)
{
    const QString& chave = m_update->key;
    const int c = chave.isEmpty() ? -1 : indexOf(chave);
    // Without a key column, or with a key already filled in, there is nothing to read back.
    if (c < 0 || !row.current.at(c).isNull()) {
        // uma inclusão sem erro gravou a linha: não há o que contar
        applyRow(m_update->insertSql, row, false);
        return;
    }
    const Statement::Result r =
        applyRow(m_update->insertSql + QStringLiteral(" returning ") + chave, row, false);
    if (!r.rows.empty() && !r.rows.front().empty())
        row.current.at(c) = coerce(r.rows.front().front(), m_columns.at(c));
}

void Query::applyPending(Row& row)
{
    if (!m_update)
        throw Error(QStringLiteral("A consulta não tem comandos de atualização"));
    if (row.pending == Pending::Inserted)
        applyInsert(row);
    else if (row.pending == Pending::Modified)
        applyOneRow(m_update->modifySql, row);
    // Only after a successful write; a row with no pending change just has its original reset.
    row.pending = Pending::None;
    row.original = row.current;
}

void Query::applyUpdates()
{
    requireActive();
    checkBrowseMode();
    if (!m_update)
        throw Error(QStringLiteral("A consulta não tem comandos de atualização"));
    // Cada linha gravada deixa de estar pendente na hora: numa falha, só as que faltam ficam.
    while (!m_deleted.empty()) {
        applyOneRow(m_update->deleteSql, m_deleted.front());
        m_deleted.erase(m_deleted.begin());
    }
    // A failure throws: rows already written are clean, and the rest stay pending.
    for (Row& row : m_rows)
        if (row.pending != Pending::None)
            applyPending(row);
}

bool Query::hasPendingInsert() const
{
    // True only while browsing and only for the current row.
    return m_update && m_state == State::Browse && !m_rows.empty() &&
           m_rows.at(m_cursor).pending == Pending::Inserted;
}

std::vector<Query::PendingColumn> Query::pendingInsert() const
{
    if (!hasPendingInsert())
        throw Error(QStringLiteral("Não há linha incluída pendente na consulta"));
    return pendingColumns(m_rows.at(m_cursor));
}

std::vector<Query::PendingColumn> Query::pendingColumns(const Row& row) const
{
    std::vector<PendingColumn> r;
    for (const QString& coluna : m_update->columns) {
        const int c = indexOf(coluna);
        if (c < 0)
            continue; // sem a coluna na consulta, a inclusão a gravaria nula: o padrão dela vale
        // A null key is left out so that the database default or trigger supplies it.
        if (coluna.compare(m_update->key, Qt::CaseInsensitive) == 0 && row.current.at(c).isNull())
            continue;
        r.push_back({coluna, m_columns.at(c), row.current.at(c)});
    }
    return r;
}

void Query::markInserted(const Value& key)
{
    // Called for its check, which throws; the result is not used.
    pendingInsert(); // a mesma conferência: a linha corrente é uma inclusão pendente
    markRowInserted(m_rows.at(m_cursor), key);
}

void Query::markRowInserted(Row& row, const Value& key)
{
    const int c = m_update->key.isEmpty() ? -1 : indexOf(m_update->key);
    // The key is filled in only when the row has none and the given key is not null.
    if (c >= 0 && row.current.at(c).isNull() && !key.isNull())
        row.current.at(c) = coerce(key, m_columns.at(c));
    row.pending = Pending::None;
    row.original = row.current;
}

std::vector<std::vector<Query::PendingColumn>> Query::pendingInserts() const
{
    if (!m_update || m_state != State::Browse)
        throw Error(QStringLiteral("Não há linha incluída pendente na consulta"));
    std::vector<std::vector<PendingColumn>> r;
    for (const Row& row : m_rows)
        if (row.pending == Pending::Inserted)
            r.push_back(pendingColumns(row));
    return r;
}

// Keys are matched to pending inserts in row order; if the counts differ it throws, and rows
// matched before that remain marked.
void Query::markAllInserted(const std::vector<Value>& keys)
{
    std::size_t i = 0;
    for (Row& row : m_rows) {
        if (row.pending != Pending::Inserted)
            continue;
        if (i >= keys.size())
            throw Error(QStringLiteral("Menos chaves que linhas incluídas pendentes"));
        markRowInserted(row, keys[i++]);
    }
    if (i != keys.size())
        throw Error(QStringLiteral("Mais chaves que linhas incluídas pendentes"));
}

void Query::cancelUpdates()
{
    cancel();
    // Pending inserts are dropped and edited rows restored. Deleted rows come back at the end, so
    // the row order can change.
    std::vector<Row> linhas;
    for (Row& r : m_rows) {
        if (r.pending == Pending::Inserted)
            continue;
        r.current = r.original;
        r.pending = Pending::None;
        linhas.push_back(std::move(r));
    }
    for (Row& r : m_deleted) {
        r.current = r.original;
        r.pending = Pending::None;
        linhas.push_back(std::move(r));
    }
    m_deleted.clear();
    m_rows = std::move(linhas);
    // Moves to the first row only if the query is open.
    if (active())
        first();
}

} // namespace fb
