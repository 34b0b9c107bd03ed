#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <list>
#include <memory>
#include <set>

namespace Firebird
{
class IAttachment;
}

namespace fb
{

class Statement;
class Transaction;

// A conexão (IBD_Teste): um attachment do Firebird, pelo servidor ("host:caminho") ou pelo
// motor embutido (caminho puro), sempre com o conjunto de caracteres UTF8 (o banco é WIN1252 e
// o Firebird converte).
//
// Vida útil: a Database deve viver mais que as Transaction, Query e StoredProc que a usam.
// Desconectar (ou destruir) desfaz as transações ainda ativas e libera os comandos preparados.
//
// Os comandos preparados ficam num cache pelo texto SQL: o mesmo texto, rodado de novo, não é
// preparado outra vez. O cache guarda os mais recentes (os textos montados com valores
// literais não o fazem crescer sem limite).
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void connect(const QString& databaseName, const QString& user, const QString& password);
    void disconnect();
    bool connected() const { return m_attachment != nullptr; }
    // Conexão perdida (servidor reiniciado, rede cortada): larga o attachment morto sem esperar
    // nada dele, e conecta de novo com o mesmo nome e as mesmas credenciais. As transações
    // recomeçam no próximo uso e os comandos são preparados de novo; as linhas já lidas para a
    // memória ficam. Lança se o servidor ainda não responde (e fica desconectado).
    void reconnect();
    // Pergunta ao servidor se a conexão ainda vale (ida e volta pela rede).
    bool alive();
    // Desfaz as transações ativas sem lançar: as escritas não confirmadas se perdem e cada
    // transação recomeça no próximo uso. Com a conexão morta, só larga as transações.
    void discardTransactions() noexcept;

    // Quanto uma transação com espera espera por um registro preso por outra, em segundos
    // (0: para sempre). Vale para as transações começadas depois.
    void setLockTimeout(int seconds) { m_lockTimeout = seconds; }
    int lockTimeout() const { return m_lockTimeout; }
    const QString& databaseName() const { return m_name; }

    // Cria o arquivo do banco (conjunto de caracteres padrão e tamanho de página dados) e o
    // deixa fechado.
    static void create(const QString& databaseName, const QString& user, const QString& password,
                       const QString& defaultCharset = QStringLiteral("WIN1252"),
                       int pageSize = 8192);
    // Apaga o banco (conecta e remove o arquivo).
    static void drop(const QString& databaseName, const QString& user, const QString& password);

    // DDL ou comando avulso sem parâmetros, sem passar pelo cache.
    void executeImmediate(Transaction& transaction, const QString& sql);

    // Comando com parâmetros nomeados, preparado uma vez por texto.
    std::shared_ptr<Statement> prepare(Transaction& transaction, const QString& sql);
    // Quantas vezes um texto foi efetivamente preparado (para medir o reaproveitamento).
    int prepareCount() const { return m_prepareCount; }

    // Os parâmetros de entrada de um procedimento, lidos do catálogo uma vez por conexão (o
    // esquema não muda com o caixa aberto).
    QStringList procedureInputs(Transaction& transaction, const QString& procedure);

    Firebird::IAttachment* attachment() const;
    // Muda a cada conexão: um comando preparado numa conexão anterior não é mais do banco.
    int generation() const { return m_generation; }

private:
    friend class Transaction;
    void registerTransaction(Transaction* t) { m_transactions.insert(t); }
    void unregisterTransaction(Transaction* t) { m_transactions.erase(t); }

    void release() noexcept;

    Firebird::IAttachment* m_attachment = nullptr;
    QString m_name;
    QString m_user;
    QString m_password;
    int m_lockTimeout = 0;
    std::set<Transaction*> m_transactions;
    // cache LRU: a lista guarda a ordem de uso, o hash aponta para a posição
    std::list<std::pair<QString, std::shared_ptr<Statement>>> m_statements;
    QHash<QString, decltype(m_statements)::iterator> m_statementIndex;
    QHash<QString, QStringList> m_procedureInputs;
    int m_prepareCount = 0;
    int m_generation = 0;
};

} // namespace fb
