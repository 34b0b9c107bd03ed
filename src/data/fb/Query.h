#pragma once

#include "Statement.h"
#include "Value.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace fb
{

class Database;
class Transaction;
class Query;
struct UpdateSql;

// Um parâmetro nomeado de uma Query: guarda o valor até a próxima execução.
class Param
{
public:
    void setValue(const Value& v) { m_value = v; }
    void setNull() { m_value = Value(); }
    void setAsInteger(int64_t v) { m_value = Value(v); }
    void setAsDouble(double v) { m_value = Value(v); }
    void setAsCurrency(Currency v) { m_value = Value(v); }
    void setAsString(const QString& v) { m_value = Value(v); }
    void setAsDate(const QDate& v) { m_value = Value(v); }
    void setAsDateTime(const QDateTime& v) { m_value = Value(v); }
    const Value& value() const { return m_value; }

private:
    Value m_value;
};

// Um campo da linha corrente (ou da linha em edição) de uma Query. Leve: só aponta para a
// consulta e a coluna; vale enquanto a consulta estiver aberta com o mesmo comando.
class Field
{
public:
    Field(Query& query, int index) : m_query(&query), m_index(index) {}

    const QString& name() const;
    const ColumnInfo& info() const;
    Value value() const;
    bool isNull() const { return value().isNull(); }
    int asInteger() const { return value().toInt(); }
    int64_t asInt64() const { return value().toInt64(); }
    double asDouble() const { return value().toDouble(); }
    Currency asCurrency() const { return value().toCurrency(); }
    QString asString() const { return value().toString(); }
    QDate asDate() const { return value().toDate(); }
    QDateTime asDateTime() const { return value().toDateTime(); }
    QTime asTime() const { return value().toTime(); }
    // O texto para a tela: com o formato de exibição do campo, se houver.
    QString displayText() const;

    // Só em inserção ou edição; o valor é convertido para o tipo da coluna.
    void setValue(const Value& v);
    void setAsInteger(int64_t v) { setValue(Value(v)); }
    void setAsDouble(double v) { setValue(Value(v)); }
    void setAsCurrency(Currency v) { setValue(Value(v)); }
    void setAsString(const QString& v) { setValue(Value(v)); }
    void setAsDate(const QDate& v) { setValue(Value(v)); }
    void setAsDateTime(const QDateTime& v) { setValue(Value(v)); }
    void clear() { setValue(Value()); }

private:
    Query* m_query;
    int m_index;
};

// Consulta no estilo dos componentes do programa: texto SQL em linhas, parâmetros ":nome",
// abrir (todas as linhas vêm para a memória), navegar, ler campos por nome; e atualizações em
// cache: insert/append, edit, post, cancel, delete guardam as linhas pendentes, applyUpdates
// as grava pelos comandos do UpdateSql e quem chama faz o commit retaining da transação.
//
// Vida útil: a Query não possui a Database nem a Transaction; ambas devem viver mais que ela.
class Query
{
public:
    enum class State { Inactive, Browse, Insert, Edit };

    Query(Database& database, Transaction& transaction);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // --- comando
    void setSql(const QString& text);
    void setSql(const QStringList& lines) { setSql(lines.join(u'\n')); }
    void addSql(const QString& line);
    void clearSql() { setSql(QString()); }
    QString sql() const { return m_sql; }
    Param& paramByName(const QString& name);
    QStringList paramNames() const;

    Database& database() const { return m_database; }
    Transaction& transaction() const { return *m_transaction; }
    // Só com a consulta fechada.
    void setTransaction(Transaction& transaction);

    // --- execução
    void open();
    // Abre trazendo só as primeiras `linhas` linhas de um SELECT; as outras vêm por fetchMore (ou
    // por next e last ao passar da última trazida), cada página pelo mesmo comando com ROWS. Um
    // SELECT com ORDER BY servido por índice lê do banco só as linhas da página.
    void openPaged(int linhas);
    // Abre sem linhas e sem executar: só as colunas do comando (preparado uma vez na sessão),
    // para incluir uma linha que se sabe nova sem uma ida e volta ao servidor.
    void openEmpty();
    // Há linhas depois das que vieram.
    bool hasMore() const { return m_more; }
    // Traz mais até `linhas` linhas (todas, com negativo); devolve quantas vieram.
    int fetchMore(int linhas);
    void close();
    bool active() const { return m_state != State::Inactive; }
    // Executa um comando sem cursor (INSERT, UPDATE, DELETE, EXECUTE PROCEDURE).
    void execSQL();
    // Depois de execSQL, o número é perguntado ao banco na primeira chamada (pelo servidor, uma
    // ida e volta só para quem o quer); vale até o mesmo comando rodar de novo.
    unsigned rowsAffected() const;

    // --- navegação
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_rows.empty() ? 0 : m_cursor + 1; }
    // Posiciona na linha (a partir de 0), como as grades fazem ao mudar de linha.
    void moveTo(int row);
    // O valor de um campo numa linha qualquer, sem mover o cursor (para as grades).
    Value valueAt(int row, const QString& fieldName) const;
    // Procura do começo a primeira linha com o valor no campo; posiciona nela.
    bool locate(const QString& fieldName, const Value& value);

    // --- campos
    Field fieldByName(const QString& name);
    Field field(int index) { return Field(*this, index); }
    int fieldCount() const { return static_cast<int>(m_columns.size()); }
    QStringList fieldNames() const;
    bool hasField(const QString& name) const { return indexOf(name) >= 0; }
    // Formato de exibição (máscara de FormatFloat ou de FormatDateTime) por nome de campo;
    // vale também para as próximas aberturas, mesmo com outro comando.
    void setDisplayFormat(const QString& fieldName, const QString& format);
    QString displayFormat(const QString& fieldName) const;
    // Rótulo do campo para as grades (o nome do campo quando não há).
    void setDisplayLabel(const QString& fieldName, const QString& label);
    QString displayLabel(const QString& fieldName) const;
    // Roda antes de cada abertura (como o BeforeOpen dos componentes).
    std::function<void(Query&)> onBeforeOpen;

    // --- atualizações em cache
    void setUpdateObject(const UpdateSql* update) { m_update = update; }
    // Com cache desligado (padrão ligado) cada post/delete grava na hora.
    void setCachedUpdates(bool on) { m_cached = on; }
    std::function<void(Query&)> onNewRecord;

    State state() const { return m_state; }
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    bool updatesPending() const;
    void applyUpdates();
    // Descarta as alterações pendentes, voltando as linhas ao que foi lido.
    void cancelUpdates();
    // A linha corrente, incluída e ainda pendente, como a inclusão a gravaria: as colunas do
    // comando de inclusão que a consulta tem, com o tipo e o valor (a chave nula fica de fora:
    // vem do gatilho). Para ela ir ao banco dentro de outro comando, que então a dá por gravada
    // com markInserted.
    struct PendingColumn {
        QString name;
        ColumnInfo info;
        Value value;
    };
    bool hasPendingInsert() const;
    std::vector<PendingColumn> pendingInsert() const;
    void markInserted(const Value& key);
    // O mesmo para todas as linhas incluídas e pendentes, na ordem da inclusão (as linhas de um
    // kit vão juntas num comando); markAllInserted recebe as chaves nessa ordem.
    std::vector<std::vector<PendingColumn>> pendingInserts() const;
    void markAllInserted(const std::vector<Value>& keys);

private:
    friend class Field;
    enum class Pending { None, Inserted, Modified };
    struct Row {
        std::vector<Value> current;
        std::vector<Value> original;
        Pending pending = Pending::None;
    };

    std::vector<PendingColumn> pendingColumns(const Row& row) const;
    void markRowInserted(Row& row, const Value& key);
    int indexOf(const QString& name) const;
    const Value& currentValue(int index) const;
    void setCurrentValue(int index, const Value& v);
    void requireActive() const;
    void checkBrowseMode();
    void beginInsert(bool atEnd);
    Statement::Result applyRow(const QString& sql, const Row& row, bool contaAfetadas = true);
    void applyOneRow(const QString& sql, const Row& row);
    void applyInsert(Row& row);
    void applyPending(Row& row);
    std::vector<Value> paramValues(const Statement& statement) const;
    void checkNotEditing() const;
    void appendRows(std::vector<std::vector<Value>>& linhas);
    void openRows(int linhas);
    std::vector<std::vector<Value>> readPage(int primeira, int linhas);

    Database& m_database;
    Transaction* m_transaction;
    QString m_sql;
    std::vector<QString> m_paramOrder;
    QHash<QString, Param> m_params;
    std::shared_ptr<Statement> m_statement;
    int m_page = 0;      // linhas por página de openPaged (negativo: todas de uma vez)
    bool m_more = false; // openPaged: há outra página
    int m_nextRow = 1;   // openPaged: a primeira linha (a partir de 1) da próxima página
    std::vector<ColumnInfo> m_columns;
    QHash<QString, int> m_columnIndex;
    QHash<QString, QString> m_displayFormats;
    QHash<QString, QString> m_displayLabels;

    std::vector<Row> m_rows;
    std::vector<Row> m_deleted;
    int m_cursor = 0;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    Row m_buffer;
    int m_insertAt = 0;
    mutable unsigned m_rowsAffected = 0;
    // execSQL sem o número ainda perguntado: o comando e a execução dele
    mutable std::shared_ptr<Statement> m_afetadasDe;
    unsigned long long m_execucaoAfetadas = 0;

    const UpdateSql* m_update = nullptr;
    bool m_cached = true;
};

} // namespace fb
