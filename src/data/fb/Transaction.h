#pragma once

namespace Firebird
{
class ITransaction;
}

namespace fb
{

class Database;

// Transação read_committed + rec_version, com espera (wait) ou sem (nowait), como as do
// programa: IBTransaction1 espera, IBT_Gen não. Várias transações dividem a mesma conexão.
// Começa sozinha no primeiro uso. O destrutor desfaz (rollback) uma transação ainda ativa e
// nunca lança.
class Transaction
{
public:
    enum class Lock { Wait, NoWait };

    explicit Transaction(Database& database, Lock lock = Lock::Wait);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool active() const { return m_handle != nullptr; }
    // Commit "de verdade" e nova transação: uma transação retida o dia inteiro segura a coleta
    // de lixo do banco.
    void commitAndRestart();

    Database& database() const { return m_database; }
    // Quantas unidades de gravação estão abertas sobre ela (UnidadeDeTrabalho): só a de fora
    // confirma, e um caminho com vários passos paga um commit só.
    int& unidadesAbertas() { return m_unidadesAbertas; }
    // Muda a cada início, confirmação ou desfazimento: o que foi travado ou conferido nela com a
    // mesma geração continua travado e valendo.
    unsigned long long geracao() const { return m_geracao; }
    Lock lock() const { return m_lock; }
    // O handle, começando a transação se preciso.
    Firebird::ITransaction* handle();

private:
    friend class Database;
    void abandon() noexcept; // rollback silencioso na desconexão

    Database& m_database;
    Lock m_lock;
    Firebird::ITransaction* m_handle = nullptr;
    int m_unidadesAbertas = 0;
    unsigned long long m_geracao = 0;
};

} // namespace fb
