#pragma once

#include "Value.h"

#include <QString>
#include <memory>
#include <vector>

namespace Firebird
{
class IStatement;
class IMessageMetadata;
class IResultSet;
} // namespace Firebird

namespace fb
{

class Database;
class Transaction;

// Texto com ":nome" trocado por "?" e a lista dos nomes na ordem em que aparecem (um nome
// repetido aparece repetido). Não olha dentro de literais '...', identificadores "..." nem
// comentários, nem no corpo de um EXECUTE BLOCK (as variáveis dele).
struct NamedSql {
    QString text;
    std::vector<QString> names; // em maiúsculas
};
NamedSql parseNamedParams(const QString& sql);

// Descrição de uma coluna do resultado (ou de um parâmetro), tirada uma vez dos metadados.
struct ColumnInfo {
    QString name;     // apelido (o nome do campo quando não há apelido)
    QString relation; // tabela de origem, vazio para expressões
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0; // em bytes na mensagem
    unsigned charSet = 0;
    unsigned offset = 0;     // na mensagem
    unsigned nullOffset = 0; // do indicador de nulo
    int charLength() const;  // comprimento declarado em caracteres, para CHAR/VARCHAR
    // O tipo como se declara (o parâmetro de um EXECUTE BLOCK que leva um valor da coluna).
    QString sqlType() const;
};

// Um comando preparado (IStatement) com os metadados de entrada e saída. Criado e guardado
// pelo cache da Database; usado por Query e StoredProc. Parâmetros CHAR são descritos como
// VARCHAR na entrada para não precisarem de preenchimento.
class Statement
{
public:
    Statement(Database& database, Transaction& transaction, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const std::vector<QString>& paramNames() const { return m_names; }
    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    // Comando que devolve um cursor (SELECT, procedimento selecionável).
    bool returnsCursor() const { return m_cursor; }
    // O plano que o otimizador escolheu (para ver qual índice serve a consulta).
    QString plan() const;

    struct Result {
        std::vector<std::vector<Value>> rows;
        unsigned affected = 0;
    };
    // Executa com os valores dos parâmetros na ordem de paramNames(). Um SELECT traz todas as
    // linhas; EXECUTE PROCEDURE (e comandos com RETURNING) trazem a única linha de saída.
    // contaAfetadas falso: não pergunta ao banco quantas linhas mudaram (pelo servidor, uma ida
    // e volta a menos; affected fica 0), para quem não precisa saber, como a inclusão de uma linha.
    Result run(Transaction& transaction, const std::vector<Value>& params,
               bool contaAfetadas = true);
    // As linhas que a última execução mudou, perguntadas ao banco só agora (pelo servidor, uma
    // ida e volta): para quem quer o número depois, sem pagar por ele em toda execução.
    unsigned affectedRecords();
    // Conta as execuções: quem guardou o número de uma sabe se o comando rodou de novo depois.
    unsigned long long executions() const { return m_executions; }

    // Um cursor aberto de um SELECT: as linhas vêm aos poucos, quantas quem lê pedir. Vale
    // enquanto a transação estiver aberta e o comando vivo; fechado ao ser destruído.
    class Cursor
    {
    public:
        ~Cursor();
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
        // Acrescenta a `linhas` até `limite` linhas (todas, com limite negativo); devolve quantas.
        int fetch(std::vector<std::vector<Value>>& linhas, int limite);
        bool done() const { return m_done; }

    private:
        friend class Statement;
        Cursor(Statement& statement, Transaction& transaction, Firebird::IResultSet* cursor);
        void release();

        Statement& m_statement;
        Transaction& m_transaction;
        Firebird::IResultSet* m_cursor;
        std::vector<uint64_t> m_saida;
        bool m_done = false;
    };
    std::unique_ptr<Cursor> openCursor(Transaction& transaction, const std::vector<Value>& params);

private:
    std::vector<Value> readRow(Transaction& transaction, const unsigned char* saida) const;

    Database& m_database;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IMessageMetadata* m_input = nullptr;
    Firebird::IMessageMetadata* m_output = nullptr;
    std::vector<QString> m_names;
    std::vector<ColumnInfo> m_params; // nome do parâmetro em name
    std::vector<ColumnInfo> m_columns;
    bool m_cursor = false;
    int m_generation = 0;
    QString m_texto; // o comando, para o rastro das chamadas
    unsigned long long m_executions = 0;
};

} // namespace fb
