#pragma once

#include <QString>
#include <stdexcept>

namespace fb
{

// O único erro da camada: traz a mensagem formatada do Firebird (a "run-time message" que o
// operador vê), o SQLCODE, o código GDS principal e o tipo de falha, para quem sabe se
// recuperar: a conexão perdida (servidor parado, rede cortada) pede uma nova conexão; o
// registro preso por outra transação (espera esgotada, conflito de atualização, impasse) pede
// desfazer e repetir.
class Error : public std::runtime_error
{
public:
    enum class Kind { Other, ConnectionLost, LockConflict };

    Error(const QString& message, int sqlCode = 0, long gdsCode = 0, Kind kind = Kind::Other);

    QString message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }
    Kind kind() const { return m_kind; }
    bool connectionLost() const { return m_kind == Kind::ConnectionLost; }
    bool lockConflict() const { return m_kind == Kind::LockConflict; }
    // Uma das duas: nada de errado no comando, o mesmo passo pode dar certo depois.
    bool transient() const { return m_kind != Kind::Other; }

    // O tipo de falha de um código GDS (de qualquer posição do vetor de status).
    static Kind kindOf(long gdsCode);

private:
    QString m_message;
    int m_sqlCode;
    long m_gdsCode;
    Kind m_kind;
};

} // namespace fb
