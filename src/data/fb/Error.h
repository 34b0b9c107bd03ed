#pragma once

#include <QString>
#include <stdexcept>

namespace fb {

// O único erro da camada: traz a mensagem formatada do Firebird (a "run-time message" que o
// operador vê), o SQLCODE e o código GDS principal. Conexão perdida é um erro como os outros.
class Error : public std::runtime_error {
public:
    Error(const QString& message, int sqlCode = 0, long gdsCode = 0);

    QString message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }

private:
    QString m_message;
    int m_sqlCode;
    long m_gdsCode;
};

} // namespace fb
